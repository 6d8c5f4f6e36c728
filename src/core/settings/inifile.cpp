#include "inifile.h"

#include "foundation/atomicfile.h"
#include "foundation/codec.h"

#include <QFile>
#include <QFileInfo>

namespace orvika::core::settings {

using foundation::CodePage;

namespace {
QString norm(const QString& s) { return s.trimmed().toUpper(); }
} // namespace

void IniFile::clear() {
    m_sections.clear();
    m_index.clear();
}

bool IniFile::load(const QString& path) {
    m_path = path;
    clear();
    QFile f(path);
    if (!f.exists())
        return true;
    if (!f.open(QIODevice::ReadOnly))
        return false;
    loadFromBytes(f.readAll());
    return true;
}

void IniFile::loadFromBytes(const QByteArray& bytes) {
    clear();
    const QString text = foundation::decode(bytes, CodePage::Windows1252);
    const QStringList lines = text.split(QLatin1Char('\n'));
    Section* cur = nullptr;
    for (int i = 0; i < lines.size(); ++i) {
        QString raw = lines[i];
        if (raw.endsWith(QLatin1Char('\r')))
            raw.chop(1);
        if (i == lines.size() - 1 && raw.isEmpty())
            break; // the final line end
        const QString t = raw.trimmed();
        if (t.startsWith(QLatin1Char('[')) && t.endsWith(QLatin1Char(']')) && t.size() >= 2) {
            Section s;
            s.name = t.mid(1, t.size() - 2).trimmed();
            s.headerRaw = raw;
            m_sections.push_back(std::move(s));
            cur = &m_sections.back();
            continue;
        }
        if (!cur) {
            Section s;
            s.hasHeader = false;
            m_sections.push_back(std::move(s));
            cur = &m_sections.back();
        }
        Line l;
        l.raw = raw;
        const int eq = raw.indexOf(QLatin1Char('='));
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
        if (s.hasHeader && !m_index.contains(norm(s.name)))
            m_index.insert(norm(s.name), i);
        for (int j = 0; j < int(s.lines.size()); ++j)
            if (s.lines[j].isKey && !s.index.contains(norm(s.lines[j].key)))
                s.index.insert(norm(s.lines[j].key), j);
    }
}

IniFile::Section* IniFile::find(const QString& section) {
    const auto it = m_index.constFind(norm(section));
    return it == m_index.constEnd() ? nullptr : &m_sections[*it];
}

const IniFile::Section* IniFile::find(const QString& section) const {
    const auto it = m_index.constFind(norm(section));
    return it == m_index.constEnd() ? nullptr : &m_sections[*it];
}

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
        m_index.insert(norm(section), int(m_sections.size()) - 1);
        s = &m_sections.back();
    }
    const auto it = s->index.constFind(norm(key));
    if (it != s->index.constEnd()) {
        s->lines[*it].value = value;
        return;
    }
    Line l;
    l.key = key;
    l.value = value;
    l.isKey = true;
    // New keys go after the last key line, before trailing blank lines of the section.
    int pos = int(s->lines.size());
    while (pos > 0 && !s->lines[pos - 1].isKey && s->lines[pos - 1].raw.trimmed().isEmpty())
        --pos;
    s->lines.insert(s->lines.begin() + pos, std::move(l));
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
    reindex();
    return true;
}

bool IniFile::hasSection(const QString& section) const { return find(section) != nullptr; }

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
    for (const auto& s : m_sections) {
        if (s.hasHeader) {
            text += s.headerRaw;
            text += QStringLiteral("\r\n");
        }
        for (const auto& l : s.lines) {
            text += l.isKey ? l.key + QLatin1Char('=') + l.value : l.raw;
            text += QStringLiteral("\r\n");
        }
    }
    return foundation::encode(text, CodePage::Windows1252);
}

bool IniFile::save(QString* error) const {
    return foundation::WriteFileAtomically(m_path, toBytes(), error);
}

bool IniFile::isReadOnlyFile() const {
    // The owner's write bit, not access(): a read-only file stays read-only for root too.
    const QFileInfo fi(m_path);
    return fi.exists() && !(fi.permissions() & QFileDevice::WriteOwner);
}

} // namespace orvika::core::settings
