#include "device/FlashFileLoader.h"

#include <QCryptographicHash>
#include <QFile>

namespace {

// The SHA-256 of the file's bytes in lower-case hex; empty when it cannot be read.
QString FileSha256Of(const QString& path) {
    QFile file(path);
    QCryptographicHash hash(QCryptographicHash::Sha256);
    if (!file.open(QIODevice::ReadOnly) || !hash.addData(&file)) {
        return {};
    }
    return QString::fromLatin1(hash.result().toHex());
}

} // namespace

CFlashFileLoader::CFlashFileLoader(DeviceContext& context, CFlashTransfer& transfer)
    : m_ctx(context), m_transfer(transfer) {}

void CFlashFileLoader::ShowFileTexts(const QString& fileType, const QString& id) {
    m_ctx.view.SetControlText(kIdFileType, fileType);
    m_ctx.view.SetControlText(kIdFlashId, id);
}

void CFlashFileLoader::OnOpenFile() {
    m_ctx.view.EnableControl(kIdFlashWrite, false);
    m_ctx.view.EnableControl(kIdChangeId, false);
    m_ctx.view.SetIdEditReadOnly(true);
    FileDialogSpec request;
    request.filter = QStringLiteral("Text Files (*.txt)|*.txt||");
    request.mustExist = true;
    const std::optional<QString> path = m_ctx.prompts.OpenFileName(request);
    if (!path) {
        return;
    }
    LoadFile(*path);
}

void CFlashFileLoader::LoadFile(const QString& path) {
    FlashFileResult file = LoadFlashFile(path);
    switch (file.outcome) {
    case FlashFileOutcome::OpenError:
        m_ctx.prompts.Message(QStringLiteral("open file error"), AppCaption(), PromptIcon::Warning);
        m_ctx.view.SetStatusPane0(QString());
        m_wProfileId = 0;
        return;
    case FlashFileOutcome::NotSupported81N:
        m_ctx.view.SetStatusPane0(QString());
        m_wProfileId = 0;
        ShowFileTexts(FileTypeText81N(), QString());
        return;
    case FlashFileOutcome::SizeError:
        m_ctx.view.SetStatusPane0(QString());
        m_wProfileId = 0;
        m_ctx.prompts.Message(QStringLiteral("File size error"), AppCaption(), PromptIcon::Warning);
        return;
    case FlashFileOutcome::Parsed:
        break;
    }
    const FlashImageIds ids = DecodeImageIds(file.image.data());
    if (!m_transfer.ReplaceImage(std::move(file.image))) {
        return; // a flash write is reading the image; Open file is disabled meanwhile anyway
    }
    m_strFilePath = path;
    m_strFileSha256 = FileSha256Of(path);
    if (IsSupportedProfile(ids.profileId)) {
        m_wProfileId = ids.profileId;
        ShowFileTexts(FileTypeText(ids.profileId, ids.fileId), IdText(ids.id));
        CheckProfileId();
    } else {
        m_ctx.view.SetStatusPane0(QString());
        m_wProfileId = 0;
        ShowFileTexts(FileTypeText(ids.profileId, ids.fileId), QString());
    }
}

bool CFlashFileLoader::CheckProfileId() {
    m_ctx.view.SetStatusPane0(QString());
    m_ctx.view.EnableControl(kIdFlashWrite, false);
    m_ctx.view.EnableControl(kIdChangeId, false);
    m_ctx.view.SetIdEditReadOnly(true);
    const ProfileCheck check = CheckProfileAgainstModel(m_wProfileId, m_ctx.view.DetectedIcModel());
    if (m_wProfileId == 0) {
        return false;
    }
    m_ctx.view.SetStatusPane0(check.paneText);
    // A detection answer can come while a measurement or a flash write holds the controls; their own
    // end enables Flash write again. Enabling it now would let a flash write start in the middle of a
    // measurement, and its end would then restore the controls of a stopped window while measuring.
    const bool busy = m_ctx.link.m_bMeasuring.load() == 1 || m_transfer.IsFlashWriting();
    if (check.enabled && !busy) {
        m_ctx.view.EnableControl(kIdFlashWrite, true);
        m_ctx.view.EnableControl(kIdChangeId, true);
    }
    return check.enabled;
}

void CFlashFileLoader::OnChangeId() {
    m_ctx.view.SetIdEditReadOnly(false);
    m_ctx.view.FocusIdEditAtEnd();
}
