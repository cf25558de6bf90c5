/*
 * Holds the build-time version strings in one static VersionInfo and maps a numeric kind to the
 * matching text.
 */
#include "common/VersionInfo.h"

#include "common/Version.h"

const VersionInfo& BuildVersionInfo() {
    static const VersionInfo info{true, QStringLiteral(VOLTARIS_PRODUCT_NAME), QStringLiteral(VOLTARIS_PRODUCT_VERSION),
                                  QStringLiteral(VOLTARIS_LEGAL_NOTICE)};
    return info;
}

QString GetVersionText(int kind, const VersionInfo& info) {
    if (!info.present) {
        return {};
    }
    switch (kind) {
    case kVersionProductName:
        return info.productName;
    case kVersionText:
        // Only kind 1 adds text of its own: a product version of 2.0 reads "Version 2.0".
        return QStringLiteral("Version %1").arg(info.productVersion);
    case kVersionLegalNotice:
        return info.legalNotice;
    default:
        return {};
    }
}
