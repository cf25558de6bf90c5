#pragma once
// The device operations as one object the main window (or a command-line front end) owns and
// drives: the flash-write file and transfer, register access, the initial parameters, the user ID
// and the communication settings. The owner implements IDeviceView, routes its buttons, timer 1 and
// the queued answers here, and hands this object to the user ID and initial parameter dialogs as
// their request interface.

#include "device/CommSettings.h"
#include "device/DeviceContext.h"
#include "device/DeviceRequests.h"
#include "device/FlashFileLoader.h"
#include "device/FlashTransfer.h"
#include "device/InitialDataAccess.h"
#include "device/RegisterAccess.h"
#include "device/UserIdAccess.h"

#include <functional>

class CDeviceOperations final : public IUserIdRequests, public IInitialDataRequests {
public:
    struct Setup {
        ISubBoardTransport& transport;
        SharedLinkState& link;
        IPrompts& prompts;
        IDeviceView& view;
        CIniSetting& setting;
        ITickSource& tick;
        bool demoMode = false;               // either demo mode
        bool extendedMode = false;           // "-Extended": P35 of CMD_SET_COMM
        std::function<void(int)> pause = {}; // fixed pauses; a real sleep when empty
    };
    explicit CDeviceOperations(const Setup& setup);

    // Flash-write file.
    void OnOpenFile() { m_flashFile.OnOpenFile(); }
    bool CheckProfileId() { return m_flashFile.CheckProfileId(); }
    void OnChangeId() { m_flashFile.OnChangeId(); }

    // Flash transfer. HandleTransferAnswer runs on the receive thread; the rest on the window thread.
    bool HandleTransferAnswer(const HidReport& answer) { return m_transfer.HandleTransferAnswer(answer); }
    void OnFlashWrite() { m_transfer.OnFlashWrite(); }
    void CompleteFlashWrite(const ReportPayload& answer) { m_transfer.CompleteFlashWrite(answer); }
    void OnWatchdogTimer() { m_transfer.OnWatchdogTimer(); }
    int WriteTransferBlock(int marker, uint32_t baseAddress) {
        return m_transfer.WriteTransferBlock(marker, baseAddress);
    }
    void EnableControlsAfterWrite() { m_transfer.EnableControlsAfterWrite(); }
    void OnSubBoardDisconnected(bool removalComplete, bool measurementEnded) {
        m_transfer.OnSubBoardDisconnected(removalComplete, measurementEnded);
    }
    bool IsFlashWriting() const { return m_transfer.IsFlashWriting(); }
    bool HasFlashImage() const { return m_transfer.HasImage(); }

    // Register access.
    void OnReadWord() { m_registers.OnReadWord(); }
    void OnWriteWord() { m_registers.OnWriteWord(); }
    void HandleWordAnswer(uint16_t reg, uint16_t value) { m_registers.HandleWordAnswer(reg, value); }

    // Dialog requests (0x8065-0x8068).
    uint32_t ReadUserId() override { return m_userId.ReadUserId(); }
    int WriteUserId(uint32_t id) override { return m_userId.WriteUserId(id); }
    void ReadInitialData() override { m_initial.ReadInitialData(); }
    int WriteInitialData() override { return m_initial.WriteInitialData(); }
    InitialParameterTable& InitialParameters() override { return m_initial.m_InitialParameters; }

    // Communication settings.
    void SendCommSettings() { m_comm.SendCommSettings(); }
    void OnCommunicate(bool accepted) { m_comm.OnCommunicate(accepted); }

    // The parts, for tests and front ends that need more than the handlers.
    DeviceContext& Context() { return m_ctx; }
    CFlashTransfer& Transfer() { return m_transfer; }
    CFlashFileLoader& FlashFile() { return m_flashFile; }
    CRegisterAccess& Registers() { return m_registers; }
    CUserIdAccess& UserIds() { return m_userId; }
    CInitialDataAccess& InitialData() { return m_initial; }

private:
    DeviceContext m_ctx;
    CFlashTransfer m_transfer;
    CFlashFileLoader m_flashFile;
    CInitialDataAccess m_initial;
    CRegisterAccess m_registers;
    CUserIdAccess m_userId;
    CCommSettings m_comm;
};
