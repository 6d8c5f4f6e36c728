// Feeds arbitrary bytes to the RTF reader and writes the result back.
#include "documents/rtf.h"

#include <QGuiApplication>
#include <QTextDocument>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static QGuiApplication* app = [] {
        setenv("QT_QPA_PLATFORM", "offscreen", 0);
        static int argc = 1;
        static char name[] = "fuzz_rtf";
        static char* argv[] = {name, nullptr};
        return new QGuiApplication(argc, argv);
    }();
    (void)app;
    QTextDocument doc;
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    if (orvika::core::documents::ReadRtf(bytes, &doc))
        (void)orvika::core::documents::WriteRtf(doc);
    return 0;
}
