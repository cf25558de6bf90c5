#pragma once
// The window thread's side of the report queue, shared by the main window and the command line.
// OnSubBoardData drains m_ReportQueue in order and acts on each queued answer: the acknowledgement
// of the communication settings starts the IC detection, the detection answer sets the model, each
// measurement block becomes one log record, a communication error ends the measurement, and every
// answer then passes through the flash-write completion step. What the host shows for each of these
// (status panes, the panel, the list, message boxes, or lines on a terminal) is its own business; it
// is reached through IReportHost.

#include "common/Prompts.h"
#include "link/LinkState.h"
#include "link/Protocol.h"
#include "log/LogData.h"
#include "measure/IcModel.h"

#include <cstdint>

class CReportReceiver;

class IReportHost {
public:
    virtual ~IReportHost() = default;

    // Writes one command (three times; nothing in a demo mode), serialised with the transfers.
    virtual void SendCommand(const HidReport& command) = 0;
    // The rows of the log list before the next record is appended: its ListRow.
    virtual int32_t LogRowCount() const = 0;
    // A measurement block became `record` (time-stamped, ListRow set): append and show it.
    virtual void OnMeasurementRecord(const LOGDATA& record) = 0;
    // ANS_COMM_ERROR ended the measurement: CMD_STOP has been sent and m_bMeasuring is 0. The host
    // restores its controls and tells the user "Communication error" (caption "error").
    virtual void OnCommunicationError() = 0;
    // The detection answer for register 0x1B has set the model.
    virtual void OnIcModelDetected(IcModel model) = 0;
    // Every ANS_WORD, after the detection has seen it.
    virtual void HandleWordAnswer(uint16_t reg, uint16_t value) = 0;
    // Every answer taken from the queue, after its own processing.
    virtual void CompleteFlashWrite(const ReportPayload& answer) = 0;
};

class CReportProcessor {
public:
    // `icModel` and `detectPending` are the host's m_nIcModel and m_bDetectPending.
    CReportProcessor(CReportReceiver& receiver, SharedLinkState& link, IReportHost& host, IcModel& icModel,
                     int& detectPending);

    // The handler of WM_SUBBOARD_DATA. Holds m_csQueue for the whole drain, message boxes included. A
    // message box runs an event loop, so a drain can be entered again on the same thread (the lock is
    // recursive); the inner call drains entries the outer one counted, which is why the loop also ends
    // when the queue is empty.
    void OnSubBoardData();

    // One queued answer, as the drain handles it.
    void ProcessReport(const ReportPayload& e);

private:
    CReportReceiver& m_receiver;
    SharedLinkState& m_link;
    IReportHost& m_host;
    IcModel& m_nIcModel;
    int& m_bDetectPending;
};
