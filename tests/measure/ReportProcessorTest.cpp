/*
 * Drives CReportProcessor over queued answer reports and records what it sends and tells its host,
 * as a list of short lines. A Rig wires a receiver to a transport that is never open, a manual
 * tick and shared link state. Drain puts reports straight into the receiver's queue, then runs one
 * processor over them; the processor updates the rig's model and detection count in place. The
 * tests cover model detection, blocks and errors counting only while measuring, and a drain
 * entered again from inside the host's error callback.
 */
#include "measure/ReportProcessor.h"
#include "link/ReportReceiver.h"
#include "link/SubBoardTransport.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

// Reads time out and writes return 0, so reports reach the receiver only through QueueForTest.
class CNoTransport final : public ISubBoardTransport {
public:
    int FindDevice() override { return 0; }
    bool OpenDevice() override { return false; }
    bool CloseDevice() override { return true; }
    bool IsOpen() const override { return false; }
    int WriteReport(const HidReport&) override { return 0; }
    int ReadReport(uint8_t*, size_t, int) override { return kReadTimeout; }
    QString DevicePath() const override { return {}; }
};

// Writes every call as one short line, so a whole drain reads as a list.
class CRecordingHost final : public IReportHost {
public:
    explicit CRecordingHost(SharedLinkState& link) : m_link(link) {}

    void SendCommand(const HidReport& command) override {
        // Only the first two payload bytes are kept: "send 6 27" asks for the word of register 27,
        // which the model answer below shows as kRegisterModel.
        calls.push_back("send " + std::to_string(P(command, 0)) + " " + std::to_string(P(command, 1)));
    }
    int32_t LogRowCount() const override { return rows; }
    void OnMeasurementRecord(const LOGDATA& record) override {
        calls.push_back("record row " + std::to_string(record.ListRow) + " rsoc " +
                        std::to_string(record.Rsoc));
        ++rows;
    }
    void OnCommunicationError() override {
        // By now the stop is out and the flag cleared; the pending request is cancelled afterwards.
        calls.push_back("comm error measuring " + std::to_string(m_link.m_bMeasuring.load()) + " pending " +
                        std::to_string(m_link.m_nPendingRequest.load()));
        // Lets a test run code, such as a nested drain, at the moment the error reaches the host.
        if (duringError) {
            duringError();
        }
    }
    void OnIcModelDetected(IcModel model) override { calls.push_back("model " + std::to_string(model)); }
    void HandleWordAnswer(uint16_t reg, uint16_t value) override {
        calls.push_back("word " + std::to_string(reg) + " " + std::to_string(value));
    }
    void CompleteFlashWrite(const ReportPayload& answer) override {
        calls.push_back("complete " + std::to_string(answer[0]));
    }

    std::vector<std::string> calls;
    // Starts at 5 so the row given to each record is visible: the first record of a drain gets row
    // 5, the next row 6.
    int32_t rows = 5;
    std::function<void()> duringError;

private:
    SharedLinkState& m_link;
};

// Code in byte 0, p1 in byte 1 and `word` written by PutWord at byte 2; ANS_WORD answers carry the
// register in p1 and its value in the word.
ReportPayload Answer(uint8_t code, uint8_t p1 = 0, uint16_t word = 0) {
    ReportPayload p{};
    p[0] = code;
    p[1] = p1;
    PutWord(&p[2], word);
    return p;
}

struct Rig {
    CNoTransport transport;
    CManualTick tick;
    SharedLinkState link;
    // Declared after the transport, tick and link it is built from, because members are
    // constructed in declaration order.
    CReportReceiver receiver{transport, tick, link, {}};
    CRecordingHost host{link};
    IcModel model = IC_QX81A;
    int detectPending = 0;

    void Drain(std::initializer_list<ReportPayload> reports) {
        for (const ReportPayload& r : reports) {
            receiver.QueueForTest(r);
        }
        // A new processor per drain works on the rig's receiver, link, host, model and
        // detectPending, so state carried between drains lives only in the rig.
        CReportProcessor(receiver, link, host, model, detectPending).OnSubBoardData();
    }
};

using Calls = std::vector<std::string>;

TEST(ReportProcessor, DetectionStartsOnlyWhenPendingAndSetsTheModel) {
    Rig rig;
    rig.detectPending = 1;
    // With detection pending, only the first ACK sends the model request. The model word 0x0178
    // (376) sets IC_QX81C and clears detectPending. The other register's word only goes to
    // HandleWordAnswer, and each answer ends with a "complete" line carrying its code.
    rig.Drain({Answer(ANS_COMM_ACK), Answer(ANS_COMM_ACK), Answer(ANS_WORD, kRegisterModel, 0x0178),
               Answer(ANS_WORD, 0x12, 0xABCD)});
    EXPECT_EQ(rig.host.calls, (Calls{"send 6 27", "complete 1", "complete 1", "model 3", "word 27 376",
                                     "complete 6", "word 18 43981", "complete 6"}));
    EXPECT_EQ(rig.detectPending, 0);
    EXPECT_EQ(rig.model, IC_QX81C);

    rig.host.calls.clear();
    rig.detectPending = 1;
    rig.Drain({Answer(ANS_COMM_ACK)});
    EXPECT_EQ(rig.model, IC_NONE); // a new detection forgets the old model until its answer comes
    rig.Drain({Answer(ANS_WORD, kRegisterModel, 0x1234)});
    EXPECT_EQ(rig.model, IC_UNKNOWN);
}

TEST(ReportProcessor, BlocksAndErrorsCountOnlyWhileMeasuring) {
    Rig rig;
    // When not measuring, blocks and the communication error only complete: no record and no error
    // callback.
    rig.Drain({Answer(ANS_MEASURE, 80), Answer(ANS_COMM_ERROR), Answer(0x02), Answer(0x04)});
    EXPECT_EQ(rig.host.calls, (Calls{"complete 3", "complete 5", "complete 2", "complete 4"}));

    rig.host.calls.clear();
    rig.link.m_bMeasuring = 1;
    rig.link.m_nPendingRequest = kRequestInitial;
    // While measuring, each block becomes a record. The error sends the stop (0 90), then reports
    // to the host with measuring cleared and the request still pending (2). Afterwards the request
    // is cancelled, and the later block only completes.
    rig.Drain(
        {Answer(ANS_MEASURE, 80), Answer(ANS_MEASURE, 81), Answer(ANS_COMM_ERROR), Answer(ANS_MEASURE, 82)});
    EXPECT_EQ(rig.host.calls,
              (Calls{"record row 5 rsoc 80", "complete 3", "record row 6 rsoc 81", "complete 3", "send 0 90",
                     "comm error measuring 0 pending 2", "complete 5", "complete 3"}));
    EXPECT_EQ(rig.link.m_bMeasuring.load(), 0);
    EXPECT_EQ(rig.link.m_nPendingRequest.load(), kRequestNone);
}

TEST(ReportProcessor, ADrainEnteredAgainFromInsideEndsOnTheEmptyQueue) {
    Rig rig;
    rig.link.m_bMeasuring = 1;
    int inner = 0;
    // The nested drain runs inside the error callback, while the outer drain is still in its loop.
    rig.host.duringError = [&] {
        ++inner;
        CReportProcessor(rig.receiver, rig.link, rig.host, rig.model, rig.detectPending).OnSubBoardData();
    };
    rig.Drain({Answer(ANS_COMM_ERROR), Answer(ANS_MEASURE, 1), Answer(ANS_WORD, 0x36, 7)});
    EXPECT_EQ(inner, 1);
    // The inner drain took the two later entries (the block after the stop is ignored); the outer one
    // then found the queue empty and processed nothing twice.
    EXPECT_EQ(rig.host.calls, (Calls{"send 0 90", "comm error measuring 0 pending 0", "complete 3",
                                     "word 54 7", "complete 6", "complete 5"}));
    EXPECT_EQ(rig.receiver.QueuedCount(), 0u);
}

} // namespace
