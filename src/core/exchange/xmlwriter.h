#pragma once
// Writes indented XML element by element: one line per tag, TAB indentation, CR LF line
// ends, UTF-8 throughout. Values are escaped, so any text makes a well-formed file; the
// Norwegian letters come out as their two-byte UTF-8 forms, as the readers expect.

#include <QBuffer>
#include <QByteArray>
#include <QIODevice>
#include <QString>
#include <functional>

namespace orvika::core::exchange {

class XmlWriter {
public:
    // Called with a code and a message on a failure (7002: the file could not be made,
    // 7004: closing failed). The default one logs "XML: <code> <message>" while the verbose
    // flag is on.
    using ErrorHook = std::function<void(int code, const QString& message)>;

    XmlWriter();
    XmlWriter(const XmlWriter&) = delete;
    XmlWriter& operator=(const XmlWriter&) = delete;

    // Writes to a device the caller opened and owns.
    bool create(QIODevice* device, const QString& root, const QString& styleSheet = QString());
    // The file is collected in memory and written whole, atomically, by close(); a file
    // that cannot be made there is reported (7002) and gives false.
    bool create(const QString& fileName, const QString& root,
                const QString& styleSheet = QString());

    void openElement(const QString& name);
    void closeElement(const QString& name = QString()); // empty: the element opened last
    void valueElement(const QString& name, const QString& value);
    // Writes the root's closing tag and finishes the file; false when a write or the
    // closing failed (the latter reported through the hook, 7004).
    bool close();

    void setAttributes(const QString& text); // placed in the next opening tag, then cleared
    void skipHeader();                       // the next create writes no declaration or root
    void setErrorHook(ErrorHook hook);

    bool isOpen() const { return m_device != nullptr; }
    QString fileName() const { return m_fileName; }
    int depth() const { return m_depth; }

    // How a value reads inside an element.
    static QByteArray escapeValue(const QString& value);

private:
    void writeLine(const QByteArray& line, bool indented);
    QByteArray openTag(const QString& name);
    void fail(int code, const QString& message);

    QIODevice* m_device = nullptr;
    QBuffer m_buffer; // the file's bytes until close()
    QByteArray m_bytes;
    QString m_fileName; // empty when writing to the caller's device
    QString m_root;
    QString m_current;
    int m_depth = 0;
    QString m_attributes;
    bool m_skipHeader = false;
    bool m_writeFailed = false;
    ErrorHook m_hook;
};

// The program's one writer, for callers that write one file at a time.
XmlWriter& ProcessXmlWriter();
bool XmlCreate(const QString& fileName, const QString& root, const QString& styleSheet);
void XmlOpenElement(const QString& name);
void XmlCloseElement(const QString& name);
void XmlValueElement(const QString& name, const QString& value);
bool XmlClose();
void XmlSetAttributes(const QString& text);
void XmlSkipHeader();

} // namespace orvika::core::exchange
