#pragma once
// The about box: the program icon, the product name with its version, and the legal notice.

#include "common/VersionInfo.h"

#include <QDialog>

class CAboutDlg : public QDialog {
    Q_OBJECT

public:
    explicit CAboutDlg(const VersionInfo& version, QWidget* parent = nullptr);
};
