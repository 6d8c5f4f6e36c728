#pragma once
// Sequential text files with the program's fixed failure messages. Every operation sets
// the last I/O result and returns it (0 = success).

#include "codec.h"

#include <QFile>
#include <QString>
#include <memory>

namespace orvika::core::foundation {

class TextFileHandle {
public:
    explicit TextFileHandle(CodePage cp = CodePage::Windows1252) : m_codePage(cp) {}
    ~TextFileHandle();
    TextFileHandle(const TextFileHandle&) = delete;
    TextFileHandle& operator=(const TextFileHandle&) = delete;

    bool isOpen() const { return m_file.isOpen(); }
    bool atEnd() const;
    const QString& fileName() const { return m_name; }
    CodePage codePage() const { return m_codePage; }

private:
    friend int OpenForRead(TextFileHandle&, const QString&);
    friend int OpenForAppend(TextFileHandle&, const QString&);
    friend int CreateNew(TextFileHandle&, const QString&);
    friend int CloseFile(TextFileHandle&);
    friend int ReadLine(TextFileHandle&, QString&);
    friend int WriteLine(TextFileHandle&, const QString&);
    QFile m_file;
    QString m_name;
    CodePage m_codePage;
};

int OpenForRead(TextFileHandle& h, const QString& fileName);
int OpenForAppend(TextFileHandle& h, const QString& fileName);
int CreateNew(TextFileHandle& h, const QString& fileName);
int CloseFile(TextFileHandle& h);
int ReadLine(TextFileHandle& h, QString& line);
int WriteLine(TextFileHandle& h, const QString& text);
int AppendLine(const QString& fileName, const QString& text);

int LastIoResult();
void SetLastIoResult(int code);

// The result code the text-file operations use for an operating-system error number.
int IoCodeFromErrno(int err);

} // namespace orvika::core::foundation
