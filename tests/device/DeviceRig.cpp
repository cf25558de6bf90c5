/*
 * Implements the test doubles: a fake sub-board that records written reports and computes the
 * answers a board would give, and a rig that wires it with a link, prompts, view, settings and
 * tick into a CDeviceOperations. Answers never come back through ReadReport. Instead Deliver
 * groups the written reports into messages, answers each new one with AnswerFor and feeds the
 * results to the operations, either when a test calls it or from the view's pump when answerOnPump
 * is set. MakeImage and ImageToHex build flash images and their hex text for the tests.
 */
#include "tests/device/DeviceRig.h"

#include "device/FlashFile.h"
#include "device/FlashWord.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

bool CFakeSubBoard::OpenDevice() {
    std::lock_guard lock(m_lock);
    // The board opens only when present is set.
    m_open = present;
    return m_open;
}

bool CFakeSubBoard::CloseDevice() {
    std::lock_guard lock(m_lock);
    m_open = false;
    return true;
}

int CFakeSubBoard::WriteReport(const HidReport& report) {
    std::lock_guard lock(m_lock);
    // Writes to a closed board are dropped and return 0.
    if (!m_open) {
        return 0;
    }
    m_written.push_back(report);
    return 2;
}

int CFakeSubBoard::ReadReport(uint8_t*, size_t, int timeoutMs) {
    // Never delivers data: it waits up to 5 ms so polling loops advance, then reports a timeout.
    std::this_thread::sleep_for(std::chrono::milliseconds(std::min(timeoutMs, 5)));
    return kReadTimeout;
}

size_t CFakeSubBoard::ReportCount() const {
    std::lock_guard lock(m_lock);
    return m_written.size();
}

void CFakeSubBoard::ClearWritten() {
    std::lock_guard lock(m_lock);
    m_written.clear();
}

std::vector<WrittenMessage> CFakeSubBoard::Messages() const {
    std::lock_guard lock(m_lock);
    std::vector<WrittenMessage> out;
    // Reports are read in groups of three; an incomplete group at the end waits until its third
    // report arrives, so 7 reports give 2 messages.
    for (size_t i = 0; i + 3 <= m_written.size(); i += 3) {
        WrittenMessage m;
        const HidReport& a = m_written[i];
        // Three identical reports are one short command; anything else is a block made of each
        // report minus its first byte, placed at part * kPayloadSize.
        if (a == m_written[i + 1] && a == m_written[i + 2]) {
            m.report = a;
        } else {
            m.isBlock = true;
            for (size_t part = 0; part < 3; ++part) {
                std::copy(m_written[i + part].begin() + 1, m_written[i + part].end(),
                          m.block.begin() + static_cast<std::ptrdiff_t>(part * kPayloadSize));
            }
        }
        out.push_back(m);
    }
    return out;
}

std::optional<HidReport> CFakeSubBoard::AnswerFor(const WrittenMessage& m) {
    HidReport answer{};
    if (!m.isBlock) {
        // Only a word read gets a short answer: ANS_WORD with the register and its value, 0 when
        // unset.
        if (m.Code() == CMD_READ_WORD && !silentCodes.count(CMD_READ_WORD)) {
            const uint8_t reg = P(m.report, 1);
            P(answer, 0) = ANS_WORD;
            P(answer, 1) = reg;
            PutWord(&P(answer, 2), registers.count(reg) ? registers[reg] : 0);
            return answer;
        }
        return std::nullopt;
    }
    const uint8_t code = m.block[0];
    // Block codes outside XFER_PREPARE..XFER_END, or listed in silentCodes, get no answer.
    if (code < XFER_PREPARE || code > XFER_END || silentCodes.count(code)) {
        return std::nullopt; // the preamble, or a board that stays silent
    }
    const uint16_t address = m.BlockWord(1);
    std::array<uint8_t, 128> data{};
    // Block bytes 3 to 130 are the 128 data bytes after the code and address.
    std::copy(m.block.begin() + 3, m.block.begin() + 131, data.begin());
    if (code == XFER_WRITE) {
        flash[address] = data;
    } else if (code == XFER_VERIFY_DATA) {
        // verifyFailed is sticky: once a compared block is missing or differs, every later check
        // reports failure.
        verifyFailed = verifyFailed || !flash.count(address) || flash[address] != data;
    }
    P(answer, 0) = code;
    // The status is 1 unless statusFor sets another for this code.
    P(answer, 1) = statusFor.count(code) ? statusFor[code] : 1;
    if (code == XFER_VERIFY_CHECK) {
        P(answer, 2) = (corruptVerify || verifyFailed) ? 0 : 1;
    }
    return answer;
}

QString CFakeView::ControlText(int id) const {
    auto it = texts.find(id);
    // An ID never set gives an empty string.
    return it == texts.end() ? QString() : it->second;
}

namespace {

CDeviceOperations::Setup RigSetup(CDeviceRig& rig, bool demo, bool extended) {
    CDeviceOperations::Setup s{rig.board, rig.link, rig.prompts, rig.view, rig.setting, rig.tick};
    s.demoMode = demo;
    s.extendedMode = extended;
    // Pauses are recorded instead of slept, so tests run without waiting and can check the delays
    // asked for.
    s.pause = [&rig](int ms) { rig.pauses.push_back(ms); };
    return s;
}

} // namespace

CDeviceRig::CDeviceRig(bool demoMode, bool openBoard, bool extended)
    : ops(RigSetup(*this, demoMode, extended)) {
    if (openBoard) {
        board.OpenDevice();
    }
    // The pump answers pending messages when answerOnPump is set, then advances the fake tick by
    // the pumped time so waits expire on the fake clock.
    view.pump = [this](int ms) {
        if (answerOnPump) {
            Deliver();
        }
        tick.Advance(static_cast<uint32_t>(ms));
    };
}

int CDeviceRig::Deliver() {
    int answers = 0;
    // Messages is re-read on every pass because handling an answer may write new reports;
    // m_consumed keeps the index of the first unanswered message across calls.
    for (;;) {
        const std::vector<WrittenMessage> messages = board.Messages();
        if (m_consumed >= messages.size()) {
            break;
        }
        const WrittenMessage m = messages[m_consumed++];
        const std::optional<HidReport> answer = board.AnswerFor(m);
        if (!answer) {
            continue;
        }
        ++answers;
        ReportPayload payload{};
        std::copy(answer->begin() + 1, answer->end(), payload.begin());
        const uint8_t code = payload[0];
        if (code >= XFER_PREPARE && code <= XFER_END) {
            // Transfer answers go through HandleTransferAnswer first and are queued only when it
            // returns true.
            if (ops.HandleTransferAnswer(*answer)) {
                queue.push_back(payload);
            }
        } else {
            queue.push_back(payload);
        }
    }
    // The queue is drained only after every written message has been answered; messages written
    // while draining wait for the next Deliver.
    while (!queue.empty()) {
        const ReportPayload payload = queue.front();
        queue.pop_front();
        ProcessQueued(payload);
    }
    return answers;
}

void CDeviceRig::ProcessQueued(const ReportPayload& payload) {
    if (payload[0] == ANS_WORD) {
        // The word arrives low byte first: payload bytes 0x34, 0x12 give 0x1234.
        ops.HandleWordAnswer(payload[1], static_cast<uint16_t>(payload[2] | (payload[3] << 8)));
    }
    // Every payload, word answers included, is also offered to CompleteFlashWrite.
    ops.CompleteFlashWrite(payload);
}

std::vector<uint8_t> MakeImage(size_t blocks, uint16_t profileId, uint16_t fileId, uint32_t id) {
    EXPECT_GE(blocks, 2u) << "the ID sits at 0x80-0x83";
    std::vector<uint8_t> image(blocks * kFlashBlockSize);
    for (size_t i = 0; i < image.size(); ++i) {
        // The i / 128 term shifts the pattern every 128 bytes; e.g. i = 129 gives (903 + 1) & 0xFF
        // = 136.
        image[i] = static_cast<uint8_t>((i * 7 + i / 128) & 0xFF);
    }
    WriteFlashWord(image.data(), 0, profileId);
    WriteFlashWord(image.data(), 1, fileId);
    WriteImageId(image.data(), id);
    return image;
}

std::string ImageToHex(const std::vector<uint8_t>& image, bool lowerCase) {
    static const char upper[] = "0123456789ABCDEF";
    static const char lower[] = "0123456789abcdef";
    const char* digits = lowerCase ? lower : upper;
    std::string text;
    for (const uint8_t b : image) {
        // Two digits per byte, high nibble first, so an n-byte image gives 2n characters.
        text.push_back(digits[b >> 4]);
        text.push_back(digits[b & 15]);
    }
    return text;
}
