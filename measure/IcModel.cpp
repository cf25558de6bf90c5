/*
 * Maps the model register value to an IcModel and turns a model into its status pane text and its
 * log-header name. DetectedModelPaneText builds on ModelName for the three known models, so each
 * name is written only once.
 */
#include "measure/IcModel.h"

IcModel ModelFromRegister(uint16_t value) {
    switch (value) {
    case kModelValueQX81A:
        return IC_QX81A;
    case kModelValueQX81B:
        return IC_QX81B;
    case kModelValueQX81C:
        return IC_QX81C;
    default:
        return IC_UNKNOWN;
    }
}

QString DetectedModelPaneText(IcModel model) {
    switch (model) {
    case IC_QX81A:
    case IC_QX81B:
    case IC_QX81C:
        return QStringLiteral("Detect : ") + ModelName(model);
    case IC_UNKNOWN:
        return QStringLiteral(" Unknown IC");
    default:
        return {};
    }
}

QString ModelName(IcModel model) {
    switch (model) {
    case IC_QX81A:
        return QStringLiteral("QX81A");
    case IC_QX81B:
        return QStringLiteral("QX81B");
    case IC_QX81C:
        return QStringLiteral("QX81C");
    case IC_UNKNOWN:
        return QStringLiteral("Unknown IC");
    default:
        return {};
    }
}
