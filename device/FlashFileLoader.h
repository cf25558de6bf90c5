#pragma once
// The "Flash Write" group's file side: loading a flash-write file into the image, showing its file
// type and ID, and the ID check that decides whether "Flash write" may be used for the detected IC.

#include "device/DeviceContext.h"
#include "device/FlashTransfer.h"

#include <cstdint>

class CFlashFileLoader {
public:
    CFlashFileLoader(DeviceContext& context, CFlashTransfer& transfer);

    // Button 1040 "Open file".
    void OnOpenFile();
    // Loads `path` as OnOpenFile does after its file dialog (for a front end without dialogs).
    void LoadFile(const QString& path);
    // The ID check; true when flash writing is enabled. Run after a successful parse and after each
    // IC detection.
    bool CheckProfileId();
    // Button 1062 "Change": the ID edit becomes writable and takes the focus.
    void OnChangeId();

    uint16_t ProfileId() const { return m_wProfileId; }
    // The file the held image came from and the SHA-256 of its bytes as loaded (lower-case hex), for
    // the flash-write history; both empty until a file was parsed.
    const QString& FilePath() const { return m_strFilePath; }
    const QString& FileSha256() const { return m_strFileSha256; }

private:
    void ShowFileTexts(const QString& fileType, const QString& id);

    DeviceContext& m_ctx;
    CFlashTransfer& m_transfer;
    uint16_t m_wProfileId = 0; // 0: no usable file loaded
    QString m_strFilePath;
    QString m_strFileSha256;
};
