/*
 * Keeps an INI file in memory so that values can be read and changed while untouched lines are
 * written back with their original text. Loading splits the text into sections and lines, and
 * reindex maps normalized names to positions in them. Lookups go through those maps, so whatever
 * inserts or erases lines must rebuild them. setValue and removeKey change memory only; save
 * writes the result to the path given to load.
 */
#include "inifile.h"

#include "foundation/atomicfile.h"
#include "foundation/codec.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace orvika::core::settings {

using foundation::CodePage;

namespace {
// Used both when indexing and when looking up, so " Navn " and "NAVN" are the same name.
QString norm(const QString& s) {
    return s.trimmed().toUpper();
}
} // namespace

void IniFile::clear() {
    m_sections.clear();
    m_index.clear();
    m_changed = false;
}

bool IniFile::load(const QString& path, int* errorNumber) {
    // Set before anything can fail, so a later save has its target even when the file doesn't
    // exist yet.
    m_path = path;
    clear();
    // read() rather than QFile: a failure in the middle of the file must be seen as one,
    // not taken for its end.
    const QByteArray native = QFile::encodeName(path);
    const int fd = ::open(native.constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        // A missing file is a successful load with no sections.
        if (errno == ENOENT)
            return true;
        if (errorNumber)
            *errorNumber = errno;
        return false;
    }
    QByteArray bytes;
    char buf[65536];
    for (;;) {
        const ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            // Saved first because close() can overwrite errno.
            const int err = errno;
            ::close(fd);
            if (errorNumber)
                *errorNumber = err;
            return false;
        }
        if (n == 0)
            break;
        bytes.append(buf, n);
    }
    ::close(fd);
    // Parsing waits for the whole file, so a failed read leaves no sections rather than half of
    // them.
    loadFromBytes(bytes);
    return true;
}

void IniFile::loadFromBytes(const QByteArray& bytes) {
    clear();
    const QString text = foundation::decode(bytes, CodePage::Windows1252);
    const QStringList lines = text.split(QLatin1Char('\n'));
    // The first line decides for the whole file. A single line without a line end counts as not
    // LF.
    m_readLf = lines.size() > 1 && !lines.first().endsWith(QLatin1Char('\r'));
    Section* cur = nullptr;
    for (int i = 0; i < lines.size(); ++i) {
        QString raw = lines[i];
        if (raw.endsWith(QLatin1Char('\r')))
            raw.chop(1);
        // "[A]\r\nx=1\r\n" splits into three parts, the last one empty. Keeping it would add a
        // blank line at every save, since toBytes ends each line itself.
        if (i == lines.size() - 1 && raw.isEmpty())
            break; // the final line end
        const QString t = raw.trimmed();
        if (t.startsWith(QLatin1Char('[')) && t.endsWith(QLatin1Char(']')) && t.size() >= 2) {
            Section s;
            s.name = t.mid(1, t.size() - 2).trimmed();
            s.headerRaw = raw;
            m_sections.push_back(std::move(s));
            // Taken anew after each push_back, because growing the container can move the
            // sections.
            cur = &m_sections.back();
            continue;
        }
        // Lines above the first header get a section without one: they are written back but can't
        // be looked up.
        if (!cur) {
            Section s;
            s.hasHeader = false;
            m_sections.push_back(std::move(s));
            cur = &m_sections.back();
        }
        Line l;
        l.raw = raw;
        const int eq = raw.indexOf(QLatin1Char('='));
        // " Nr = 12" gives the key "Nr" and the value " 12", whose leading space is kept. A line
        // starting with = or ; is kept only as raw text.
        if (eq > 0 && !t.startsWith(QLatin1Char(';')) && cur->hasHeader) {
            l.key = raw.left(eq).trimmed();
            l.value = raw.mid(eq + 1);
            l.isKey = !l.key.isEmpty();
        }
        cur->lines.push_back(std::move(l));
    }
    reindex();
}

void IniFile::reindex() {
    m_index.clear();
    for (int i = 0; i < int(m_sections.size()); ++i) {
        Section& s = m_sections[i];
        s.index.clear();
        // The first of several equal names wins, for sections and keys alike; the later ones stay
        // in the file but value() doesn't see them.
        if (s.hasHeader && !m_index.contains(norm(s.name)))
            m_index.insert(norm(s.name), i);
        for (int j = 0; j < int(s.lines.size()); ++j)
            if (s.lines[j].isKey && !s.index.contains(norm(s.lines[j].key)))
                s.index.insert(norm(s.lines[j].key), j);
    }
}

// The pointer goes into m_sections, so don't hold it across a call that adds sections or loads.
IniFile::Section* IniFile::find(const QString& section) {
    const auto it = m_index.constFind(norm(section));
    return it == m_index.constEnd() ? nullptr : &m_sections[*it];
}

const IniFile::Section* IniFile::find(const QString& section) const {
    const auto it = m_index.constFind(norm(section));
    return it == m_index.constEnd() ? nullptr : &m_sections[*it];
}

// No value means the section or key is absent; a key with nothing after = gives an empty string.
std::optional<QString> IniFile::value(const QString& section, const QString& key) const {
    const Section* s = find(section);
    if (!s)
        return std::nullopt;
    const auto it = s->index.constFind(norm(key));
    if (it == s->index.constEnd())
        return std::nullopt;
    return s->lines[*it].value;
}

void IniFile::setValue(const QString& section, const QString& key, const QString& value) {
    Section* s = find(section);
    if (!s) {
        Section ns;
        ns.name = section;
        ns.headerRaw = QLatin1Char('[') + section + QLatin1Char(']');
        m_sections.push_back(std::move(ns));
        // Appending shifts no other section, so one new entry is enough here.
        m_index.insert(norm(section), int(m_sections.size()) - 1);
        s = &m_sections.back();
    }
    const auto it = s->index.constFind(norm(key));
    if (it != s->index.constEnd()) {
        Line& line = s->lines[*it];
        // Writing the same value again marks nothing, so the line keeps its original spelling and
        // spacing.
        if (line.value != value) {
            line.value = value;
            line.changed = true;
            m_changed = true;
        }
        return;
    }
    m_changed = true;
    Line l;
    l.key = key;
    l.value = value;
    l.isKey = true;
    l.changed = true;
    // New keys go after the last key line, before trailing blank lines of the section.
    int pos = int(s->lines.size());
    // Only blank lines are stepped over. With "a=1", "; note" and a blank line, pos goes from 3 to
    // 2 and the new key lands below the note.
    while (pos > 0 && !s->lines[pos - 1].isKey && s->lines[pos - 1].raw.trimmed().isEmpty())
        --pos;
    s->lines.insert(s->lines.begin() + pos, std::move(l));
    // The insertion can shift later lines of this section, so its positions are worked out again;
    // other sections are unaffected.
    s->index.clear();
    for (int j = 0; j < int(s->lines.size()); ++j)
        if (s->lines[j].isKey && !s->index.contains(norm(s->lines[j].key)))
            s->index.insert(norm(s->lines[j].key), j);
}

bool IniFile::removeKey(const QString& section, const QString& key) {
    Section* s = find(section);
    if (!s)
        return false;
    const auto it = s->index.constFind(norm(key));
    if (it == s->index.constEnd())
        return false;
    s->lines.erase(s->lines.begin() + *it);
    // Later lines have moved up. If the key occurred twice, its second line now becomes the one
    // found.
    reindex();
    m_changed = true;
    return true;
}

bool IniFile::hasSection(const QString& section) const {
    return find(section) != nullptr;
}

QStringList IniFile::sections() const {
    QStringList out;
    for (const auto& s : m_sections)
        if (s.hasHeader)
            out << s.name;
    return out;
}

QStringList IniFile::keys(const QString& section) const {
    QStringList out;
    if (const Section* s = find(section))
        for (const auto& l : s->lines)
            if (l.isKey)
                out << l.key;
    return out;
}

QByteArray IniFile::toBytes() const {
    QString text;
    // LF is written only when keeping line ends is on and the file was read with LF; otherwise
    // CRLF.
    const QString end = m_keepLineEnds && m_readLf ? QStringLiteral("\n") : QStringLiteral("\r\n");
    for (const auto& s : m_sections) {
        if (s.hasHeader) {
            text += s.headerRaw;
            text += end;
        }
        for (const auto& l : s.lines) {
            // Only a changed line is rebuilt: " Nr = 12" set to "13" is written as "Nr=13".
            text += l.isKey && l.changed ? l.key + QLatin1Char('=') + l.value : l.raw;
            text += end;
        }
    }
    return foundation::encode(text, CodePage::Windows1252);
}

bool IniFile::save(QString* error) {
    // A failed write returns before the flag is cleared, so the changes still count as unsaved.
    if (!foundation::WriteFileAtomically(m_path, toBytes(), error))
        return false;
    m_changed = false;
    return true;
}

bool IniFile::isReadOnlyFile() const {
    // The owner's write bit, not access(): a read-only file stays read-only for root too.
    const QFileInfo fi(m_path);
    // A file that doesn't exist isn't read-only, so a first save isn't ruled out.
    return fi.exists() && !(fi.permissions() & QFileDevice::WriteOwner);
}

} // namespace orvika::core::settings
