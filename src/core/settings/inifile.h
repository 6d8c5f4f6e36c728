#pragma once
// An INI file held in memory: Windows-1252, CR LF, sections and keys matched without
// regard to case. Lines the format does not know (comments, broken lines) are kept as
// they stand so that a write never loses what was in the file.

#include <QHash>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

namespace orvika::core::settings {

class IniFile {
public:
    IniFile() = default;

    // Reads the file; a missing file gives an empty store. False only when an existing
    // file could not be read (an I/O or permission failure); `errorNumber` then holds the
    // system's error number.
    bool load(const QString& path, int* errorNumber = nullptr);
    void loadFromBytes(const QByteArray& bytes);
    // Writes the whole content atomically; on failure the old file stays whole
    // and `error` says why. A success leaves the content unchanged since the save.
    bool save(QString* error = nullptr);
    // True when a value, key or section changed since the load or the last save.
    bool isChanged() const { return m_changed; }
    QByteArray toBytes() const;

    const QString& path() const { return m_path; }
    void setPath(const QString& p) { m_path = p; }
    bool isReadOnlyFile() const;
    // Other programs' files: write back with the line ends the file was read with (LF or
    // CR LF) instead of always CR LF.
    void setKeepLineEnds(bool on) { m_keepLineEnds = on; }

    std::optional<QString> value(const QString& section, const QString& key) const;
    void setValue(const QString& section, const QString& key, const QString& value);
    bool removeKey(const QString& section, const QString& key);
    bool hasSection(const QString& section) const;
    QStringList sections() const;
    QStringList keys(const QString& section) const;
    void clear();

private:
    struct Line {
        QString raw; // the text as read, used when the line is not a key
        QString key; // empty when not a key line
        QString value;
        bool isKey = false;
        bool changed = false; // a key line read from the file is written back as it stood
    };
    struct Section {
        QString name;
        bool hasHeader = true;
        QString headerRaw;
        std::vector<Line> lines;
        QHash<QString, int> index; // upper-case key -> line
    };
    Section* find(const QString& section);
    const Section* find(const QString& section) const;
    void reindex();

    QString m_path;
    bool m_changed = false;
    bool m_keepLineEnds = false;
    bool m_readLf = false;           // the file read had LF line ends
    std::vector<Section> m_sections; // a section without header holds lines before the first
    QHash<QString, int> m_index;     // upper-case section -> position
};

} // namespace orvika::core::settings
