// The one-line descriptions of nodes, records and links, and following a link.

#include "foundation/codec.h"
#include "foundation/textutil.h"
#include "tdataark.h"

#include <QFileInfo>
#include <algorithm>

namespace orvika::core::filedb {

namespace fnd = orvika::core::foundation;

namespace {

const QString kSupplierData = QStringLiteral("Data fra ekstern leverandør");
const QString kSuiteProductData = QStringLiteral("Data fra et annet Brattoli-program");
const QString kNoDefinitions = QStringLiteral("** DEFINISJON-DATA IKKE HENTET **");

// A description is never longer than this; wider fields are cut off anyway, so the text
// form of one value need not be longer either.
constexpr int kMaxWidth = 1024;
constexpr int kMaxDecimals = 255;

// Link data as read: offsets of its fields.
constexpr int kLinkTarget = 4, kLinkMode = 100, kLinkFile = 128, kLinkNode = 512, kLinkSize = 768;

QString RealText(double value, const FieldDescriptor& d) {
    return fnd::RealToText(value, std::min<int>(d.width, kMaxWidth),
                           std::min<int>(d.decimals, kMaxDecimals));
}

struct LinkData {
    qint32 target = 0;
    qint32 mode = 0;
    QString file;
    QString node;
};

LinkData ParseLink(QByteArray payload) {
    // A short block reads as zeros beyond its end.
    if (payload.size() < kLinkSize)
        payload.append(QByteArray(kLinkSize - payload.size(), '\0'));
    const auto* p = reinterpret_cast<const quint8*>(payload.constData());
    LinkData l;
    l.target = GetI32(p + kLinkTarget);
    l.mode = GetI32(p + kLinkMode);
    l.file = GetShortText(p + kLinkFile, 255);
    l.node = GetShortText(p + kLinkNode, 255);
    return l;
}

// Only the file name of a link counts; it is looked for beside the current database, so
// that a file from elsewhere cannot send us to whatever path it names.
QString LinkTargetPath(const QString& current, const QString& linkName) {
    QString base = linkName;
    const qsizetype cut =
        std::max(base.lastIndexOf(QLatin1Char('/')), base.lastIndexOf(QLatin1Char('\\')));
    if (cut >= 0)
        base = base.mid(cut + 1);
    base = base.trimmed();
    // A control character (a NUL above all) would name another file than the one shown.
    const bool control =
        std::any_of(base.cbegin(), base.cend(), [](QChar c) { return c.unicode() < 32; });
    if (base.isEmpty() || control || base == QLatin1String(".") || base == QLatin1String(".."))
        return {};
    return QFileInfo(current).absolutePath() + QLatin1Char('/') + base;
}

QString ValueText(const FieldDescriptor& d, const quint8* v) {
    switch (d.type) {
    case 1:
        return QString::number(qint8(v[0]));
    case 2:
        return QString::number(v[0]);
    case 3:
        return QString::number(qint16(GetU16(v)));
    case 4:
        return QString::number(GetU16(v));
    case 5:
        return QString::number(GetI32(v));
    case 6:
        return QString::number(quint32(GetI32(v)));
    case 7:
        return RealText(Real48ToDouble(v), d);
    case 8:
        return RealText(GetF64(v), d);
    case 9:
        return RealText(Extended80ToDouble(v), d);
    case 16:
    case 17:
    case 18:
    case 19:
    case 20:
    case 21:
    case 22:
    case 23:
    case 24:
    case 25:
    case 26:
    case 27:
    case 29:
    case 30:
        return GetShortText(v, std::max(0, d.size - 1));
    case 28:
        return (d.size > 1 && v[0] != 0) ? QStringLiteral("********") : QString();
    case 31:
        return FromFileText(fnd::OemToAnsi(GetShortBytes(v, std::max(0, d.size - 1))));
    case 32:
        return v[0] != 0 ? QStringLiteral("Ja") : QStringLiteral("Nei");
    case 40:
        return fnd::PackedDateText(GetI32(v));
    case 43: {
        const QDateTime dt = DaysToDateTime(GetF64(v));
        return dt.isValid() ? fnd::DateText(dt.date()) : QString();
    }
    default:
        return {};
    }
}

} // namespace

QString tDataArk::Describe() {
    const qint32 kind = m_ptr.record.kind();
    QString text;
    switch (kind) {
    case 0:
        break;
    case 1:
    case 16:
    case 129:
    case 257:
    case KindDefinitions:
        text = GetName();
        break;
    case 2:
    case 10:
        text = GetName();
        if (text.isEmpty())
            text = DescribeRecord();
        break;
    case KindIndex:
        text = QStringLiteral("INDEX: ") + GetName();
        break;
    case KindKeyValue: {
        text = GetName() + QLatin1Char('=');
        if (m_ptr.record.data() != 0) {
            NameBuffer value;
            text += textOfRecord(m_ptr.record.data(), value);
        }
        break;
    }
    case KindComment:
    case 513:
        text = GetComment();
        break;
    case KindLink:
        text = DescribeLink();
        break;
    case KindSuiteProduct:
        text = kSuiteProductData;
        break;
    default:
        if (kind >= KindSupplierFirst && kind <= KindSupplierLast)
            text = kSupplierData;
        break;
    }
    return text.left(kDescribeLength);
}

QString tDataArk::DescribeRecord() {
    const qint32 definitions = m_ptr.record.definitions();
    // A record that points at no node, or at one outside the file, has no definitions.
    if (definitions > 0) {
        const NodeRecord record = m_ptr.record;
        if (GoTo(definitions) == 0)
            LoadDefinitions(GetName());
        else
            m_defs.forget();
        m_ptr.record = record;
    } else {
        m_defs.forget();
    }
    if (!m_defs.loaded())
        return kNoDefinitions;
    const qint32 data = m_ptr.record.data();
    if (data == 0 || !m_file.seek(qint64(data) + 16))
        return {};
    QString text;
    bool first = true;
    const std::vector<FieldDescriptor>& fields = m_defs.fields();
    for (int i = 0; i < int(fields.size()) && text.size() < kDescribeLength; ++i) {
        const FieldDescriptor& d = fields[size_t(i)];
        if (d.type == TypeReference)
            continue;
        if (ReadValue(i) != 0)
            break;
        if (d.hidden != 0)
            continue;
        if (!first)
            text += QStringLiteral(", ");
        first = false;
        text += ValueText(d, valueBuffer());
    }
    return text.left(kDescribeLength);
}

QString tDataArk::DescribeLink() {
    const QString name = GetName();
    if (!name.isEmpty())
        return name;
    QByteArray payload;
    ReadData(payload);
    const LinkData l = ParseLink(payload);
    QString text = l.file + QStringLiteral(" : ");
    switch (l.mode & 0x7F) {
    case 0:
        text += QString::number(l.target);
        break;
    case 1:
        text += l.node;
        break;
    default:
        text += QLatin1Char('?');
        break;
    }
    if (l.mode & 0x80)
        text.prepend(QStringLiteral("[AUTOMATISK] "));
    return text;
}

int tDataArk::FollowLink(bool onlyAutomatic) {
    // Two files that link to each other automatically must not follow each other forever.
    if (m_following)
        return -1;
    QByteArray payload;
    if (ReadData(payload) < 0)
        return -1;
    const LinkData l = ParseLink(payload);
    if (onlyAutomatic && (l.mode & 0x80) == 0)
        return -1;
    const QString target = LinkTargetPath(m_fileName, l.file);
    if (target.isEmpty())
        return -1;
    const bool follow = m_ptr.followLinks;
    m_following = true;
    Close();
    // A link never creates the file it names.
    OpenOptions options = m_options;
    options.autoCreate = false;
    openFile(target, options);
    m_ptr.followLinks = follow;
    if (isOpen()) {
        if ((l.mode & 0x7F) == 0)
            GoTo(l.target);
        else if ((l.mode & 0x7F) == 1 && !l.node.isEmpty())
            ScanForString(l.node, true);
    }
    m_following = false;
    return 0;
}

} // namespace orvika::core::filedb
