// What the sub board sends, of any length and content, as the program meets it: the report
// descriptor and input reports read through CHidDevice (hidraw hands over whatever length the device
// sent), the receive thread's decision for each complete report, the transfer engine answering
// acknowledgements, and the window's processing of what was queued (measurement records, register
// values, the ends of transfers) - interleaved with what the user does: flash writes, block writes,
// watchdog ticks, measurement on and off, disconnection.
//
// Beyond memory safety it checks that an acknowledgement never makes the program send anything
// while no transfer of its own runs.

#include "device/DeviceOperations.h"
#include "fuzz/FuzzSupport.h"
#include "link/HidDevice.h"
#include "link/HidEnumeration.h"
#include "link/ReceiveDispatch.h"
#include "link/ReportReceiver.h"
#include "link/SubBoardId.h"
#include "measure/IcModel.h"
#include "measure/MeasurementRecord.h"
#include "measure/ReportProcessor.h"
#include "settings/IniSetting.h"

#include <cstdio>
#include <deque>
#include <mutex>

namespace {

using fuzz::CInput;

// The hidraw node of the sub board, fed from the input: each read takes a length byte and that many
// bytes; an exhausted input is a vanished device.
class CFuzzPort final : public IHidrawPort {
public:
    explicit CFuzzPort(CInput& in) : m_in(in) {}
    bool Enumerate(std::vector<HidInterfaceEntry>& entries) override {
        entries.push_back({kSubBoardVendorId, kSubBoardProductId, "/dev/hidraw-fuzz"});
        return true;
    }
    int Open(const std::string&) override { return 7; }
    bool Close(int) override { return true; }
    std::vector<uint8_t> ReportDescriptor(int) override {
        const std::string_view d = m_in.Take(m_in.Byte() % 48);
        return {d.begin(), d.end()};
    }
    long Write(int, const uint8_t*, size_t size) override { return static_cast<long>(size); }
    int Read(int, uint8_t* buffer, size_t size, int, int) override {
        if (m_in.Empty()) {
            return ISubBoardTransport::kReadGone;
        }
        const uint8_t length = m_in.Byte();
        if (length == 0xFF) {
            return ISubBoardTransport::kReadTimeout;
        }
        const std::string_view bytes = m_in.Take(length % 100);
        std::copy_n(bytes.begin(), std::min(bytes.size(), size), buffer);
        return static_cast<int>(bytes.size());
    }

private:
    CInput& m_in;
};

// The device operations' side of the sub board: it takes every write and counts them.
class CCountingBoard final : public ISubBoardTransport {
public:
    int FindDevice() override { return 1; }
    bool OpenDevice() override { return open = true; }
    bool CloseDevice() override {
        open = false;
        return true;
    }
    bool IsOpen() const override { return open; }
    int WriteReport(const HidReport&) override {
        std::lock_guard<std::mutex> lock(m_lock);
        ++writes;
        return 2;
    }
    int ReadReport(uint8_t*, size_t, int) override { return kReadTimeout; }
    QString DevicePath() const override { return QStringLiteral("fuzz"); }
    size_t Writes() {
        std::lock_guard<std::mutex> lock(m_lock);
        return writes;
    }
    bool open = true;

private:
    std::mutex m_lock;
    size_t writes = 0;
};

class CQuietPrompts final : public IPrompts {
public:
    PromptAnswer Message(const QString&, const QString&, PromptIcon, PromptButtons buttons) override {
        return buttons == PromptButtons::YesNo ? PromptAnswer::Yes : PromptAnswer::Ok;
    }
    std::optional<QString> OpenFileName(const FileDialogSpec&) override { return std::nullopt; }
    std::optional<QString> SaveFileName(const FileDialogSpec&) override { return std::nullopt; }
    void BeginWaitCursor() override {}
    void EndWaitCursor() override {}
};

class CHarness;

class CFuzzView final : public IDeviceView {
public:
    explicit CFuzzView(CHarness& h) : m_h(h) {}
    QString ControlText(int) const override { return text; }
    void SetControlText(int, const QString&) override {}
    void EnableControl(int, bool) override {}
    void SetIdEditReadOnly(bool) override {}
    void FocusIdEditAtEnd() override {}
    void SetResultField(const QString&, ResultLook) override {}
    void SetStatusPane0(const QString&) override {}
    void StartWatchdogTimer(int) override {}
    void StopWatchdogTimer() override {}
    void PumpEvents(int maxMs) override;
    IcModel DetectedIcModel() const override { return model; }
    void ArmIcDetection() override {}
    void AddLogMessage(const QString&) override {}

    QString text;
    IcModel model = IC_QX81A;

private:
    CHarness& m_h;
};

class CHarness {
public:
    CHarness(const uint8_t* data, size_t size)
        : in(data, size), device(std::make_unique<CFuzzPort>(in)), view(*this),
          ops(CDeviceOperations::Setup{board, link, prompts, view, setting, tick, false, (size & 1) != 0,
                                       [](int) {}}),
          receiver(board, tick, link, {}), host(*this),
          processor(receiver, link, host, icModel, detectPending) {}

    // The receive thread's pass: one read, and the report queued if the window must see it.
    void ReadOne() {
        HidReport report{};
        const int got = device.ReadReport(report.data(), report.size(), 1000);
        if (got != static_cast<int>(kReportSize)) {
            return;
        }
        const bool queue = DecideReport(state, report, tick.Now(), link, [this](const HidReport& r) {
            const size_t before = board.Writes();
            const bool running = ops.IsFlashWriting() || ops.Transfer().IsBlockWriting();
            const bool queued = ops.HandleTransferAnswer(r);
            FUZZ_CHECK(running || board.Writes() == before);
            return queued;
        });
        if (queue) {
            ReportPayload payload;
            std::copy(report.begin() + 1, report.end(), payload.begin());
            queueOfReports.push_back(payload);
        }
    }

    // The window's drain of the queue, by the report processing the window and the command line share.
    void Drain() {
        while (!queueOfReports.empty()) {
            const ReportPayload e = queueOfReports.front();
            queueOfReports.pop_front();
            processor.ProcessReport(e);
        }
    }

    // What the window does with each processed answer.
    class CHost final : public IReportHost {
    public:
        explicit CHost(CHarness& h) : m_h(h) {}
        void SendCommand(const HidReport& command) override { m_h.ops.Context().Send(command); }
        int32_t LogRowCount() const override { return m_h.rows; }
        void OnMeasurementRecord(const LOGDATA& r) override {
            FUZZ_CHECK(r.ListRow == m_h.rows);
            ++m_h.rows;
            MakePanelTexts(r.Rsoc, r.Temp, r.Temp2, m_h.view.model == IC_QX81C);
            BatteryBitmapFor(static_cast<uint8_t>(r.Rsoc));
        }
        void OnCommunicationError() override { FUZZ_CHECK(m_h.link.m_bMeasuring.load() == 0); }
        void OnIcModelDetected(IcModel model) override {
            m_h.view.model = model;
            DetectedModelPaneText(model);
            m_h.ops.CheckProfileId();
        }
        void HandleWordAnswer(uint16_t reg, uint16_t value) override { m_h.ops.HandleWordAnswer(reg, value); }
        void CompleteFlashWrite(const ReportPayload& answer) override { m_h.ops.CompleteFlashWrite(answer); }

    private:
        CHarness& m_h;
    };

    void Step(bool nested) {
        switch (in.Byte() % (nested ? 3 : 10)) {
        case 0:
        case 1:
            ReadOne();
            break;
        case 2:
            Drain();
            break;
        case 3:
            link.m_bMeasuring.store(in.Byte() & 1);
            break;
        case 4: { // an image of any size, usually a whole number of blocks
            const uint8_t shape = in.Byte();
            std::vector<uint8_t> image((shape % 66) * 128 + (shape & 0x80 ? in.Byte() : 0));
            for (auto& b : image) {
                b = static_cast<uint8_t>(b + image.size());
            }
            ops.Transfer().ReplaceImage(std::move(image));
            break;
        }
        case 5:
            if (ops.HasFlashImage()) {
                view.text = QString::number(in.Word(), 16);
                ops.OnFlashWrite();
            }
            break;
        case 6:
            tick.Advance(250);
            ops.OnWatchdogTimer();
            break;
        case 7:
            if (in.Byte() & 1) {
                ops.WriteUserId(static_cast<uint32_t>(in.Word()) << 16 | in.Word());
            } else {
                ops.WriteInitialData();
            }
            break;
        case 8:
            link.m_nPendingRequest.store(in.Byte() % 4);
            break;
        default:
            board.open = (in.Byte() & 3) != 0;
            if (!board.open) {
                ops.OnSubBoardDisconnected(true, false);
            }
            break;
        }
    }

    CInput in;
    CHidDevice device;
    CCountingBoard board;
    SharedLinkState link;
    CQuietPrompts prompts;
    CFuzzView view;
    CIniSetting setting;
    CManualTick tick{5000};
    CDeviceOperations ops;
    CReportReceiver receiver; // its thread never runs: the harness reads and queues itself
    CHost host;
    IcModel icModel = IC_NONE;
    int detectPending = 1;
    CReportProcessor processor;
    ReceiveState state;
    std::deque<ReportPayload> queueOfReports;
    int32_t rows = 0;
};

// A block write waits pumping events: reports keep coming in meanwhile, and the clock moves on.
void CFuzzView::PumpEvents(int maxMs) {
    m_h.tick.Advance(static_cast<uint32_t>(maxMs));
    for (int i = 0; i < 3 && !m_h.in.Empty(); ++i) {
        m_h.Step(true);
    }
    m_h.Drain();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    CInput probe(data, size);
    const std::string_view hidId = probe.Take(probe.Byte() % 40);
    uint16_t vendor = 0;
    uint16_t product = 0;
    ParseHidId(hidId, vendor, product);
    DescriptorUsesReportIds(data, size);

    CHarness h(data, size);
    h.link.m_dwPeriodMs.store(1000);
    if (h.device.FindDevice() != 1 || !h.device.OpenDevice()) {
        return 0;
    }
    for (int steps = 0; steps < 4000 && !h.in.Empty(); ++steps) {
        h.Step(false);
        h.tick.Advance(h.in.Byte() % 64);
    }
    h.Drain();
    h.device.CloseDevice();
    return 0;
}
