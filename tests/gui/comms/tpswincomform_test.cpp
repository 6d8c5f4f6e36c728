// "Send Melding" off screen: the drop file it leaves, the question before an unsent one is
// replaced, and the window staying open with its text when the file cannot be written.

#include "comms/tpswincomform.h"

#include "environment/environment.h"
#include "settings/settings.h"
#include "support/scriptedui.h"
#include "support/tempprofile.h"

#include <QFile>
#include <QPushButton>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using orvika::gui::comms::TPsWinComForm;
namespace st = orvika::core::settings;
using orvika::test::ScriptedUi;
using orvika::test::TempProfile;

namespace {

// Drives the message window against a drop file in a temporary folder and reads the bytes back.
// Each test writes the file's path to the main settings, starts the profile and only then creates
// the form. Scripted answers stand in for the user, and errors are collected instead of shown. A
// file that cannot be opened reads as "<missing>", which differs from an empty one.
QByteArray readAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

TEST(TPsWinComForm, SendsThroughTheDropFile) {
    ScriptedUi ui;
    QTemporaryDir gateway;
    const QString drop = gateway.filePath(QStringLiteral("alarm.txt"));
    TempProfile profile{{}, false};
    // The settings go in before start(), so the program begins with the number and the drop path
    // already in place.
    profile.writeMainSettings(
        QStringLiteral("[STANDARD]\nFirma_Mobil=+47 900 11 222\nPsWinCom_Alarm=%1\n").arg(drop));
    profile.start();

    TPsWinComForm form;
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Send Melding"));
    // This button fills in the company's own number from Firma_Mobil, with its blanks still there.
    form.findChild<QPushButton*>(QStringLiteral("EgetNr"))->click();
    EXPECT_EQ(form.number(), QStringLiteral("+47 900 11 222"));
    form.show();
    form.setMessage(QStringLiteral("Båten er klar"));
    form.findChild<QPushButton*>(QStringLiteral("SendKnapp"))->click();
    EXPECT_EQ(form.result(), QDialog::Accepted);
    // The file uses one byte per letter, E5 for å, and CR LF line ends. The number loses its
    // blanks but keeps its plus sign.
    EXPECT_EQ(readAll(drop), "[SENDING]\r\nMelding=B\xe5ten er klar\r\nMottakerNr=+4790011222\r\n");

    // The gateway has not taken it yet: "no" keeps it and the window.
    TPsWinComForm second;
    second.show();
    second.setNumber(QStringLiteral("987 65 432"));
    second.setMessage(QStringLiteral("Ny melding"));
    // The answer is lined up first, because the question comes up during the click itself.
    ui.answerNo();
    second.SendKnappClick();
    EXPECT_TRUE(second.isVisible());
    EXPECT_EQ(readAll(drop), "[SENDING]\r\nMelding=B\xe5ten er klar\r\nMottakerNr=+4790011222\r\n");
    ui.answerYes();
    second.SendKnappClick();
    EXPECT_FALSE(second.isVisible());
    // The new message replaces the whole file; nothing of the first one is left.
    EXPECT_EQ(readAll(drop), "[SENDING]\r\nMelding=Ny melding\r\nMottakerNr=98765432\r\n");
}

TEST(TPsWinComForm, AFailedWriteKeepsTheWindowAndItsText) {
    ScriptedUi ui;
    QTemporaryDir gateway;
    // The subfolder is never created, so the file cannot be opened for writing.
    const QString drop = gateway.filePath(QStringLiteral("finnes-ikke/alarm.txt"));
    TempProfile profile{{}, false};
    profile.writeMainSettings(QStringLiteral("[STANDARD]\nPsWinCom_Alarm=%1\n").arg(drop));
    profile.start();
    TPsWinComForm form;
    form.show();
    form.setNumber(QStringLiteral("98765432"));
    form.setMessage(QStringLiteral("Viktig"));
    form.SendKnappClick();
    EXPECT_TRUE(form.isVisible());
    EXPECT_EQ(form.message(), QStringLiteral("Viktig"));
    // Stops the test if no error came, since the lines below read the first one.
    ASSERT_EQ(ui.errors.size(), 1);
    EXPECT_EQ(ui.errors[0].code, 0);
    EXPECT_EQ(ui.errors[0].message, QStringLiteral("Kan ikke sende melding til tekstfil"));
    // The details must name the path, so the user can see which file could not be written.
    EXPECT_TRUE(ui.errors[0].details.join(QLatin1Char(' ')).contains(drop));
}

} // namespace
