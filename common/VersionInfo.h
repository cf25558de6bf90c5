#pragma once
// The program's own version information: product name, product version and legal notice, fixed at
// build time from the CMake project version.

#include <QString>

struct VersionInfo {
    bool present = false; // false: the program carries no version information
    QString productName;
    QString productVersion;
    QString legalNotice;
};

const VersionInfo& BuildVersionInfo();

enum VersionTextKind { kVersionProductName = 0, kVersionText = 1, kVersionLegalNotice = 2 };

// kind 0: the product name; 1: "Version %s" with the product version; 2: the legal notice.
// Empty when `info` holds no version information (or for an unknown kind).
QString GetVersionText(int kind, const VersionInfo& info = BuildVersionInfo());
