/*
 * Checks the version texts for each kind, including an empty result for an unknown kind or a
 * default VersionInfo, the conversion of '|'-separated file filters to Qt's ';;' form, and the
 * default message caption.
 */
#include "common/Prompts.h"
#include "common/VersionInfo.h"

#include <gtest/gtest.h>

#include <QStringList>

namespace {

TEST(VersionInfo, TextsOfEachKind) {
    EXPECT_EQ(GetVersionText(kVersionProductName), QStringLiteral("Voltaris For QX81x "));
    const QString version = GetVersionText(kVersionText);
    EXPECT_TRUE(version.startsWith(QStringLiteral("Version ")));
    // mid(8) drops "Version " and expects four dot-separated parts, as in 1.2.3.4.
    EXPECT_EQ(version.mid(8).split(QLatin1Char('.')).size(), 4) << version.toStdString();
    EXPECT_FALSE(GetVersionText(kVersionLegalNotice).isEmpty());
    // Kind 3 lies past the three kinds, so it yields no text.
    EXPECT_TRUE(GetVersionText(3).isEmpty());

    const VersionInfo none;
    for (int kind = 0; kind < 3; ++kind) {
        EXPECT_TRUE(GetVersionText(kind, none).isEmpty());
    }
}

TEST(Prompts, MfcFiltersBecomeQtFilters) {
    EXPECT_EQ(QtFilterFromMfc(QStringLiteral("TEXT Files (*.txt)|*.txt||")), QStringLiteral("TEXT Files (*.txt)"));
    EXPECT_EQ(QtFilterFromMfc(QStringLiteral("Voltaris Log File (*.txt)|*.txt|All Files (*.*)|*.*||")),
              QStringLiteral("Voltaris Log File (*.txt);;All Files (*.*)"));
    // A description without a pattern in parentheses gets one built, with ';' between patterns
    // turned into a space.
    EXPECT_EQ(QtFilterFromMfc(QStringLiteral("Logs|*.txt;*.log||")), QStringLiteral("Logs (*.txt *.log)"));
    EXPECT_EQ(EffectiveCaption(QString()), QStringLiteral("Voltaris"));
    EXPECT_EQ(EffectiveCaption(QStringLiteral("error")), QStringLiteral("error"));
}

} // namespace
