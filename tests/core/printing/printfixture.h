/*
 * Lets a print test write settings, run the list engine and compare the recorded drawing with its
 * own font arithmetic. The profile's settings are written before start(), so they apply from the
 * outset. The canvas is declared before the installed printer that refers to it, and therefore
 * outlives it.
 */
#pragma once
// A fresh profile with logging on, a scripted Ui and the recording canvas as the printer.

#include "printing/prnproc.h"
#include "settings/settings.h"
#include "support/printto.h"
#include "support/recordingcanvas.h"
#include "support/scriptedui.h"
#include "support/tempprofile.h"

#include <QRect>
#include <QSize>
#include <gtest/gtest.h>

namespace orvika::test {

struct LoggingProfile : TempProfile {
    LoggingProfile() : TempProfile({}, false) {
        writeMainSettings(QStringLiteral("[STANDARD]\nLogToFile=1\nSkriver_VisDialog=1\n"));
        start();
    }
};

class PrintTest : public ::testing::Test {
protected:
    static void set(const char* key, int value) {
        core::settings::WriteInteger(QString::fromLatin1(key), value);
    }
    static void set(const char* key, const QString& value) {
        core::settings::WriteString(QString::fromLatin1(key), value);
    }
    core::printing::Prnproc& engine() { return core::printing::ListEngine(); }
    int px(int points) const { return RecordingCanvas::FontPixels(points, m_canvas.dpi()); }
    // Line pitch is the font height plus a twelfth, rounded down: 50 pixels give 50 + 4 = 54.
    int pitch(int points) const { return px(points) + px(points) / 12; }

    LoggingProfile m_profile;
    ScriptedUi m_ui;
    RecordingCanvas m_canvas;
    InstalledPrinter m_printer{m_canvas};
};

} // namespace orvika::test
