/*
 * Moves a transfer descriptor through its phases, one step for each acknowledged message. Start
 * clears the descriptor and steps it into phase 1. Each later Advance moves to the next message
 * within a phase or on to the next phase.
 */
#include "device/TransferDescriptor.h"

#include "device/FlashWord.h"
#include "link/Protocol.h"

void TransferDescriptor::Advance() {
    ++StepIndex;
    // For example, with BlockCount 2, phase 2 sends at BaseAddress and then at BaseAddress + 128,
    // and the third Advance in it moves on to phase 3.
    if (StepIndex >= StepCount) {
        ++Phase;
        StepIndex = 0;
        // After phase 6 the phase wraps to 0, and the default case leaves the descriptor idle with
        // command 0.
        if (Phase > 6) {
            Phase = 0;
        }
    }
    switch (Phase) {
    case 1:
    case 3:
    case 5:
    case 6:
        StepCount = 1;
        Address = BaseAddress;
        Offset = 0;
        Command = Phase == 1   ? XFER_PREPARE
                  : Phase == 3 ? XFER_RANGE
                  : Phase == 5 ? XFER_VERIFY_CHECK
                               : XFER_END;
        break;
    case 2:
    case 4:
        // StepCount becomes BlockCount only on a phase's first step, and Address and Offset grow
        // by 128 on each later step.
        if (StepIndex == 0) {
            StepCount = BlockCount;
            Address = BaseAddress;
            Offset = 0;
        } else {
            Address += kFlashBlockSize;
            Offset += kFlashBlockSize;
        }
        Command = Phase == 2 ? XFER_WRITE : XFER_VERIFY_DATA;
        break;
    default:
        Phase = 0;
        StepIndex = 0;
        StepCount = 0;
        Command = 0;
        Address = 0;
        break;
    }
}

void TransferDescriptor::Start(uint32_t baseAddress, uint32_t blockCount) {
    Phase = 0;
    StepIndex = 0;
    StepCount = 0;
    Command = 0;
    Address = 0;
    Offset = 0;
    BaseAddress = baseAddress;
    BlockCount = blockCount;
    Advance();
}
