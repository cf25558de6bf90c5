/*
 * Carries out the drain and the per-answer dispatch. The model code and the detection flag are
 * references to the host's own fields, so every change made here is seen by the host at once.
 */
#include "measure/ReportProcessor.h"

#include "link/ReportReceiver.h"
#include "measure/MeasurementRecord.h"

CReportProcessor::CReportProcessor(CReportReceiver& receiver, SharedLinkState& link, IReportHost& host,
                                   IcModel& icModel, int& detectPending)
    : m_receiver(receiver), m_link(link), m_host(host), m_nIcModel(icModel), m_bDetectPending(detectPending) {
}

void CReportProcessor::OnSubBoardData() {
    std::unique_lock<std::recursive_mutex> lock(m_receiver.m_csQueue);
    // Only the answers queued when the drain starts are counted; answers queued later wait for the
    // next call.
    const size_t n = m_receiver.QueuedCount();
    for (size_t i = 0; i < n; ++i) {
        ReportPayload e;
        if (!m_receiver.TakeHead(e)) {
            break;
        }
        ProcessReport(e);
    }
}

void CReportProcessor::ProcessReport(const ReportPayload& e) {
    const uint8_t code = e[0];
    // Measurement blocks and communication errors that arrive after a stop are ignored.
    const bool measuring = m_link.m_bMeasuring.load() == 1;
    // Outside a measurement, only ANS_COMM_ACK, 0x04 and ANS_WORD are dispatched.
    if (measuring || code == ANS_COMM_ACK || code == 0x04 || code == ANS_WORD) {
        switch (code) {
        case ANS_COMM_ACK:
            // The model is cleared before the read request, so it stays IC_NONE until the
            // detection answer arrives.
            if (m_bDetectPending == 1) {
                m_nIcModel = IC_NONE;
                m_host.SendCommand(MakeReadWordCommand(kRegisterModel));
                m_bDetectPending = 0;
            }
            break;
        case ANS_MEASURE:
            m_host.OnMeasurementRecord(
                MakeMeasurementRecord(e.data(), m_host.LogRowCount(), CurrentLocalTime()));
            break;
        case ANS_COMM_ERROR:
            // The stop goes out before the flag is cleared, then the host is told, then any
            // pending request is dropped.
            m_host.SendCommand(MakeStopCommand());
            m_link.m_bMeasuring.store(0);
            m_host.OnCommunicationError();
            m_link.m_nPendingRequest.store(kRequestNone);
            break;
        case ANS_WORD: {
            const uint16_t reg = e[1];
            const uint16_t value = Word(&e[2]);
            if (reg == kRegisterModel) {
                m_nIcModel = ModelFromRegister(value);
                m_host.OnIcModelDetected(m_nIcModel);
            }
            // The host sees every word answer, including the model answer after OnIcModelDetected.
            m_host.HandleWordAnswer(reg, value);
            break;
        }
        default:
            break; // 0x02, 0x04: no effect of their own
        }
    }
    // Runs for every answer, including ones ignored above.
    m_host.CompleteFlashWrite(e);
}
