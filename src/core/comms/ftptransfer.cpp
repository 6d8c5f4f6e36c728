/*
 * Moves one file over FTP with libcurl and turns each outcome into a status number and a Norwegian
 * text. FetchFile and SendFile drive one Session through the same steps: set the target, ask for a
 * size, transfer, compare sizes, then rename into place. The Session keeps one curl handle, so
 * options set by one step stay in force until the next changes them. Its callbacks pass data to or
 * from a QFile and report progress to the view, which can also stop the transfer.
 */
#include "ftptransfer.h"

#include "foundation/log.h"
#include "foundation/textutil.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUrl>
#include <curl/curl.h>
#include <fcntl.h>
#include <unistd.h>

namespace orvika::core::comms {

using foundation::WriteLog;

namespace {

// A lost server gives an error instead of a hang: no answer to a connect within
// kConnectSeconds, or less than one byte a second for kStallSeconds, ends the transfer.
constexpr long kConnectSeconds = 20;
// Limits the wait for the reply to a single FTP command, where no data flows.
constexpr long kResponseSeconds = 30;
constexpr long kStallSeconds = 30;

// Empty until SetTransferViewFactory is called; makeView then falls back to NoView.
TransferViewFactory g_factory;

// Stands in when there is no window, so the transfer code can call the view without null checks.
// It inherits cancelRequested, which returns false, so such a transfer runs to its end.
class NoView final : public TransferView {
public:
    void begin(const QString&, const QString&) override {}
    void setMaximum(qint64) override {}
    void setState(const QString&) override {}
    void setBytes(qint64) override {}
    void end() override {}
};

// The local static makes the global set-up run once, at the first Session, even if several threads
// get here together.
void ensureCurl() {
    static const bool done = [] { return curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK; }();
    (void)done;
}

// The path part of the URL: every segment percent-encoded; an absolute folder is marked
// with "%2F", which the FTP client reads as the server's root.
QByteArray encodedPath(const QString& remote) {
    // "conf/my file.ini" gives "conf/my%20file.ini" and "/pub/a.ini" gives "%2F/pub/a.ini". Empty
    // segments are dropped, so "a//b" becomes "a/b".
    QByteArray out;
    if (remote.startsWith(QLatin1Char('/')))
        out = "%2F";
    bool first = true;
    for (const QString& seg : remote.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        // After "%2F" even the first segment needs a separator, hence the test on out as well as
        // on first.
        if (!first || !out.isEmpty())
            out += '/';
        out += QUrl::toPercentEncoding(seg);
        first = false;
    }
    // A folder keeps its closing "/" so that it is entered, not asked for as a file.
    if (remote.endsWith(QLatin1Char('/')) && !out.isEmpty() && !out.endsWith('/'))
        out += '/';
    return out;
}

// Also true for a NUL. Either line break would end an FTP command early and turn the rest of the
// name into a command of its own.
bool hasLineBreak(const QString& s) {
    return s.contains(QLatin1Char('\r')) || s.contains(QLatin1Char('\n')) || s.contains(QChar(0));
}

// Sentence fragments without capital or full stop: the callers set them into a longer message.
// Codes not listed share the general text.
QString reasonText(CURLcode rc) {
    switch (rc) {
    case CURLE_LOGIN_DENIED:
        return QStringLiteral("innloggingen ble avvist");
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CACERT_BADFILE:
        return QStringLiteral("sertifikatet til serveren kunne ikke bekreftes");
    case CURLE_USE_SSL_FAILED:
    case CURLE_SSL_CONNECT_ERROR:
        return QStringLiteral("sikker forbindelse (TLS) kunne ikke settes opp");
    case CURLE_OPERATION_TIMEDOUT:
        return QStringLiteral("serveren svarte ikke i tide");
    case CURLE_COULDNT_RESOLVE_HOST:
        return QStringLiteral("finner ikke serveren");
    case CURLE_ABORTED_BY_CALLBACK:
        return QStringLiteral("avbrutt");
    default:
        return QStringLiteral("forbindelsen feilet");
    }
}

// Owns the list for as long as curl uses it. curl_slist_append copies the string, so the temporary
// UTF-8 buffer may go at once.
struct CurlList {
    curl_slist* list = nullptr;
    ~CurlList() { curl_slist_free_all(list); }
    void add(const QString& s) { list = curl_slist_append(list, s.toUtf8().constData()); }
};

// One FTP connection, reused by the steps of a transfer.
class Session {
public:
    // If curl gives no handle the constructor stops early and m_h stays null; check valid() before
    // any other call.
    Session(const FtpConnection& c, TransferView& view) : m_conn(c), m_view(view) {
        ensureCurl();
        m_h = curl_easy_init();
        if (!m_h)
            return;
        // Keeps curl from using signals for its timeouts, which would disturb a program with
        // several threads.
        curl_easy_setopt(m_h, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(m_h, CURLOPT_PROTOCOLS_STR, "ftp");
        // Curl writes into this member for the life of the handle, one reason a Session cannot be
        // copied.
        curl_easy_setopt(m_h, CURLOPT_ERRORBUFFER, m_error);
        // Curl copies string options, so these local buffers need not outlive the constructor.
        const QByteArray user = c.user.toUtf8(), pw = c.password.toUtf8();
        curl_easy_setopt(m_h, CURLOPT_USERNAME, user.constData());
        curl_easy_setopt(m_h, CURLOPT_PASSWORD, pw.constData());
        curl_easy_setopt(m_h, CURLOPT_CONNECTTIMEOUT, kConnectSeconds);
        curl_easy_setopt(m_h, CURLOPT_SERVER_RESPONSE_TIMEOUT, kResponseSeconds);
        curl_easy_setopt(m_h, CURLOPT_LOW_SPEED_LIMIT, 1L);
        curl_easy_setopt(m_h, CURLOPT_LOW_SPEED_TIME, kStallSeconds);
        // Passive mode, to the address of the control connection (never one the server
        // names in its answer).
        curl_easy_setopt(m_h, CURLOPT_FTP_USE_EPSV, 1L);
        curl_easy_setopt(m_h, CURLOPT_FTP_SKIP_PASV_IP, 1L);
        curl_easy_setopt(m_h, CURLOPT_TCP_KEEPALIVE, 1L);
        // Large blocks: fewer calls through the progress window and the file per megabyte.
        curl_easy_setopt(m_h, CURLOPT_BUFFERSIZE, 512L * 1024);
        curl_easy_setopt(m_h, CURLOPT_UPLOAD_BUFFERSIZE, 512L * 1024);
        if (c.tls) {
            // Demands TLS for both the control and the data connection. A server that cannot offer
            // it ends the transfer instead of getting the password in clear text.
            curl_easy_setopt(m_h, CURLOPT_USE_SSL, static_cast<long>(CURLUSESSL_ALL));
            curl_easy_setopt(m_h, CURLOPT_SSL_VERIFYPEER, 1L);
            curl_easy_setopt(m_h, CURLOPT_SSL_VERIFYHOST, 2L);
            if (!c.caFile.isEmpty())
                curl_easy_setopt(m_h, CURLOPT_CAINFO, QFile::encodeName(c.caFile).constData());
        }
        // Curl calls the progress function only when NOPROGRESS is off; without this line neither
        // the byte count nor a cancel would work.
        curl_easy_setopt(m_h, CURLOPT_NOPROGRESS, 0L);
        curl_easy_setopt(m_h, CURLOPT_XFERINFOFUNCTION, &Session::progress);
        curl_easy_setopt(m_h, CURLOPT_XFERINFODATA, this);
        // Without a write function curl prints what it receives to standard output, and size
        // queries and raw commands have no file to write to.
        curl_easy_setopt(m_h, CURLOPT_WRITEFUNCTION, &Session::discard);
    }
    ~Session() {
        // Cleaning up the handle also closes the connection that the steps have shared.
        if (m_h)
            curl_easy_cleanup(m_h);
    }
    // The handle holds pointers to this object and to m_error, which a copy would leave aimed at
    // the wrong Session.
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    bool valid() const { return m_h != nullptr; }

    // False when the host is not a plain host name or address.
    bool setTarget(const QString& remote) {
        // Must succeed before any step that performs a request. The URL is built by hand because
        // the path is already encoded; QUrl only checks and normalises the host.
        QUrl u;
        u.setScheme(QStringLiteral("ftp"));
        u.setHost(m_conn.server, QUrl::StrictMode);
        if (!u.isValid() || u.host().isEmpty() || hasLineBreak(remote))
            return false;
        QByteArray host = u.host(QUrl::FullyEncoded).toUtf8();
        // QUrl returns an IPv6 address without brackets, but a URL needs them to tell the address
        // from the port: "::1" with port 21 becomes "[::1]:21".
        if (host.contains(':'))
            host = '[' + host + ']';
        m_url = "ftp://" + host + ':' + QByteArray::number(m_conn.port) + '/' + encodedPath(remote);
        curl_easy_setopt(m_h, CURLOPT_URL, m_url.constData());
        return true;
    }

    // Connects (or reuses the connection) and asks for the size; -1 when unknown.
    CURLcode querySize(qint64* size) {
        // Both switches are set in each step because the handle remembers them from the step
        // before. NOBODY makes curl ask about the file without fetching it.
        curl_easy_setopt(m_h, CURLOPT_UPLOAD, 0L);
        curl_easy_setopt(m_h, CURLOPT_NOBODY, 1L);
        const CURLcode rc = perform();
        // Stays -1 when the request fails; curl also reports -1 when the server gives no length.
        curl_off_t len = -1;
        if (rc == CURLE_OK)
            curl_easy_getinfo(m_h, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &len);
        *size = len;
        return rc;
    }

    CURLcode download(QFile& out) {
        // Chooses which of curl's two counters progress() passes on.
        m_download = true;
        curl_easy_setopt(m_h, CURLOPT_UPLOAD, 0L);
        curl_easy_setopt(m_h, CURLOPT_NOBODY, 0L);
        curl_easy_setopt(m_h, CURLOPT_WRITEFUNCTION, &Session::writeFile);
        curl_easy_setopt(m_h, CURLOPT_WRITEDATA, &out);
        const CURLcode rc = perform();
        // The handle still holds the address of out, which the caller destroys soon after.
        // discard() ignores that pointer, so later steps do not touch it.
        curl_easy_setopt(m_h, CURLOPT_WRITEFUNCTION, &Session::discard);
        return rc;
    }

    CURLcode upload(QFile& in, qint64 size) {
        m_download = false;
        curl_easy_setopt(m_h, CURLOPT_NOBODY, 0L);
        curl_easy_setopt(m_h, CURLOPT_UPLOAD, 1L);
        // Lets curl create folders missing on the server, which is why SendFile goes on when its
        // first query cannot enter the folder.
        curl_easy_setopt(m_h, CURLOPT_FTP_CREATE_MISSING_DIRS,
                         static_cast<long>(CURLFTP_CREATE_DIR));
        curl_easy_setopt(m_h, CURLOPT_READFUNCTION, &Session::readFile);
        curl_easy_setopt(m_h, CURLOPT_READDATA, &in);
        // Announces the length beforehand, so curl can tell an upload that ends early from a
        // complete one.
        curl_easy_setopt(m_h, CURLOPT_INFILESIZE_LARGE, static_cast<curl_off_t>(size));
        const CURLcode rc = perform();
        curl_easy_setopt(m_h, CURLOPT_UPLOAD, 0L);
        return rc;
    }

    // Raw commands after a size query of the current target (in its folder).
    CURLcode commandsAfter(const QStringList& commands) {
        CurlList list;
        for (const QString& c : commands)
            list.add(c);
        curl_easy_setopt(m_h, CURLOPT_UPLOAD, 0L);
        curl_easy_setopt(m_h, CURLOPT_NOBODY, 1L);
        // Curl runs these after the request itself, in list order, once it has changed into the
        // target's folder. Commands can therefore use bare file names.
        curl_easy_setopt(m_h, CURLOPT_POSTQUOTE, list.list);
        const CURLcode rc = perform();
        // Curl keeps only the pointer, and list is freed on return; a later request would
        // otherwise read freed memory.
        curl_easy_setopt(m_h, CURLOPT_POSTQUOTE, nullptr);
        return rc;
    }

    // Prefers curl's detailed text for the last request and falls back on the general text for the
    // code. Read it before starting another request, since perform() clears the buffer.
    QString errorDetail(CURLcode rc) const {
        const QString buf = QString::fromUtf8(m_error).trimmed();
        return buf.isEmpty() ? QString::fromUtf8(curl_easy_strerror(rc)) : buf;
    }

private:
    CURLcode perform() {
        m_error[0] = '\0';
        // No real count is -1, so the first progress call reaches the view even when it reports 0
        // bytes.
        m_lastBytes = -1;
        return curl_easy_perform(m_h);
    }
    static size_t discard(char*, size_t size, size_t n, void*) { return size * n; }
    static size_t writeFile(char* data, size_t size, size_t n, void* user) {
        auto* f = static_cast<QFile*>(user);
        const qint64 want = static_cast<qint64>(size * n);
        // Returning fewer bytes than offered tells curl to stop with a write error, so a full disk
        // ends the download.
        return f->write(data, want) == want ? size * n : 0;
    }
    static size_t readFile(char* data, size_t size, size_t n, void* user) {
        auto* f = static_cast<QFile*>(user);
        const qint64 got = f->read(data, static_cast<qint64>(size * n));
        // 0 means end of file to curl, so a read error needs the abort code; otherwise it would
        // look like a normal end.
        return got < 0 ? CURL_READFUNC_ABORT : static_cast<size_t>(got);
    }
    static int progress(void* user, curl_off_t, curl_off_t dlnow, curl_off_t, curl_off_t ulnow) {
        auto* s = static_cast<Session*>(user);
        const qint64 now = s->m_download ? dlnow : ulnow;
        // Curl also calls this when nothing has moved; the view hears only of changes, while the
        // cancel question below is asked on each call.
        if (now != s->m_lastBytes) {
            s->m_lastBytes = now;
            s->m_view.setBytes(now);
        }
        // A non-zero return makes curl end the request with CURLE_ABORTED_BY_CALLBACK.
        return s->m_view.cancelRequested() ? 1 : 0;
    }

    FtpConnection m_conn;
    // Not owned: the view must outlive the Session, so the callers create it first.
    TransferView& m_view;
    CURL* m_h = nullptr;
    QByteArray m_url;
    char m_error[CURL_ERROR_SIZE] = {};
    bool m_download = true;
    qint64 m_lastBytes = -1;
};

// A factory may also return null; the result here is non-null in either case.
std::unique_ptr<TransferView> makeView() {
    if (g_factory)
        if (auto v = g_factory())
            return v;
    return std::make_unique<NoView>();
}

// flush() hands Qt's buffer to the system and fsync() puts it on the disk. Both must work before
// the file may replace the old one.
bool syncFile(QFile& f) {
    return f.flush() && ::fsync(f.handle()) == 0;
}

// A rename is an entry in the folder, so the folder needs its own sync to keep it through a power
// cut. Failure is ignored, as the new file is already in place.
void syncFolder(const QString& path) {
    const int fd = ::open(QFile::encodeName(QFileInfo(path).absolutePath()).constData(),
                          O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

// "/a.ini" gives "/", not "//", and a bare "a.ini" gives "./".
QString folderPart(const QString& path) {
    const QString f = QFileInfo(path).path();
    return f.endsWith(QLatin1Char('/')) ? f : f + QLatin1Char('/');
}

TransferResult fail(int status, const QString& message) {
    return {status, message};
}

// Curl's own text goes to the log; the user gets the short Norwegian reason.
TransferResult connectFailure(int status, const FtpConnection& c, CURLcode rc, const Session& s) {
    WriteLog(QStringLiteral("FTP: ") + s.errorDetail(rc));
    return fail(status, QStringLiteral("Kan ikke koble til %1 som bruker %2: %3.")
                            .arg(c.server, c.user, reasonText(rc)));
}

// The two "file" codes mean that the server answered and accepted the log-in but could not deliver
// the file. Anything else counts as no connection, a cancelled query included.
bool connectFailed(CURLcode rc) {
    switch (rc) {
    case CURLE_OK:
    case CURLE_REMOTE_FILE_NOT_FOUND:
    case CURLE_FTP_COULDNT_RETR_FILE:
        return false;
    default:
        return true;
    }
}

} // namespace

TransferView::~TransferView() = default;

// An empty factory brings back transfers without a window.
void SetTransferViewFactory(TransferViewFactory factory) {
    g_factory = std::move(factory);
}

TransferResult FetchFile(const QString& localPath, const ServerOverride* over) {
    return FetchFile(localPath, LoadConnectionValues(over));
}

TransferResult SendFile(const QString& localPath, const ServerOverride* over) {
    return SendFile(localPath, LoadConnectionValues(over));
}

TransferResult FetchFile(const QString& localPath, const std::optional<FtpConnection>& conn) {
    const QString fileName = QFileInfo(localPath).fileName();
    auto view = makeView();
    // Calls end() on every return path. Locals are destroyed in reverse order, so the Session goes
    // first, then end() runs, and the view itself goes last.
    struct ViewEnd {
        TransferView& v;
        ~ViewEnd() { v.end(); }
    } viewEnd{*view};

    view->begin(conn ? conn->server : QString(), fileName);
    WriteLog(QStringLiteral("FTP: Starter ny sesjon for nedlasting av ") + fileName +
             QStringLiteral(" til ") + folderPart(localPath));
    // The size is not known yet; the real maximum follows after the query.
    view->setMaximum(0);
    const QString tmpPath = foundation::ChangeExtension(localPath, QStringLiteral("tmp"));
    const QString oldPath = foundation::ChangeExtension(localPath, QStringLiteral("old"));
    if (!conn) {
        WriteLog(QStringLiteral("FTP: Ingen FTP-server er satt opp, avbryter."));
        return fail(NoServer, QStringLiteral("Ingen FTP-server er satt opp."));
    }
    const QString remote = RemoteName(conn->folder, fileName);
    WriteLog(QStringLiteral("FTP: Kobler til ") + conn->server + QStringLiteral(" som bruker ") +
             conn->user);

    Session s(*conn, *view);
    if (!s.valid() || !s.setTarget(remote)) {
        WriteLog(QStringLiteral("FTP: Feil nr. 501, kunne ikke koble til ") + conn->server +
                 QStringLiteral(" med brukernavn ") + conn->user);
        return fail(ConnectForDownloadFailed,
                    QStringLiteral("Ugyldig FTP-server eller filnavn: %1").arg(conn->server));
    }
    qint64 size = -1;
    CURLcode rc = s.querySize(&size);
    if (connectFailed(rc)) {
        WriteLog(QStringLiteral("FTP: Feil nr. 501, kunne ikke koble til ") + conn->server +
                 QStringLiteral(" med brukernavn ") + conn->user);
        return connectFailure(ConnectForDownloadFailed, *conn, rc, s);
    }
    view->setState(QStringLiteral("Tilkoblet"));
    // A reply without a size is refused as well, because the completeness check after the download
    // needs a number to compare with.
    if (rc != CURLE_OK || size < 0) {
        WriteLog(QStringLiteral("FTP: finner ikke filen ") + remote +
                 QStringLiteral(", avbryter forbindelse"));
        view->setState(QStringLiteral("Frakoblet"));
        WriteLog(QStringLiteral("FTP: ") + conn->server + QStringLiteral(" frakoblet"));
        return fail(RemoteFileMissing,
                    QStringLiteral("Finner ikke filen %1 på %2.").arg(remote, conn->server));
    }
    view->setMaximum(size);
    WriteLog(QStringLiteral("FTP: filstørrelse ") + QString::number(size));

    WriteLog(QStringLiteral("FTP: Tilkoblet, henter filen ") + remote);
    view->setState(QStringLiteral("Laster ned data"));
    bool good = false;
    {
        // The inner block closes the file before it is renamed or removed. If it cannot be opened,
        // good stays false and the failure branch below handles it.
        QFile tmp(tmpPath);
        if (tmp.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
            rc = s.download(tmp);
            // A short copy is a failed download even when the server closed cleanly.
            good = rc == CURLE_OK && tmp.size() == size && syncFile(tmp);
            tmp.close();
        }
    }
    view->setState(QStringLiteral("Frakoblet"));
    if (!good) {
        WriteLog(QStringLiteral("FTP: Feil nr. 500, kan ikke laste ned filen ") + localPath +
                 QStringLiteral(". Sjekk at filen ikke er i bruk."));
        WriteLog(QStringLiteral("FTP: Kobler fra."));
        QFile::remove(tmpPath);
        return fail(DownloadFailed,
                    QStringLiteral("Kan ikke laste ned filen %1. Sjekk at filen ikke er i bruk.")
                        .arg(localPath));
    }
    WriteLog(QStringLiteral("FTP: Kobler fra."));

    // An empty remote file passes the check above, since 0 equals 0. It is caught here, before the
    // local file is touched.
    if (foundation::FileSizeOf(tmpPath) <= 0) {
        QFile::remove(tmpPath);
        return fail(RemoteFileEmpty, QStringLiteral("Filen %1 på %2 er tom; %3 er ikke endret.")
                                         .arg(remote, conn->server, localPath));
    }
    // Neither link() nor QFile::copy() overwrites an existing file, so the older backup has to go
    // first.
    if (QFile::remove(oldPath))
        WriteLog(QStringLiteral("FTP: slettet midlertidig fil: ") + oldPath);
    // The previous version gets its second name first and the new file then replaces the
    // old one in one rename, so there is never a moment without a local file.
    if (QFileInfo::exists(localPath)) {
        // A hard link gives the same content a second name without copying; the rename below then
        // moves only localPath to the new file. The copy serves file systems without hard links.
        const bool kept = ::link(QFile::encodeName(localPath).constData(),
                                 QFile::encodeName(oldPath).constData()) == 0 ||
                          QFile::copy(localPath, oldPath);
        if (kept)
            WriteLog(QStringLiteral("FTP: endret navn på ") + localPath + QStringLiteral(" til ") +
                     oldPath);
    }
    // The system call replaces an existing target in one step, whereas QFile::rename refuses when
    // the target exists.
    if (::rename(QFile::encodeName(tmpPath).constData(),
                 QFile::encodeName(localPath).constData()) != 0) {
        QFile::remove(tmpPath);
        return fail(DownloadFailed,
                    QStringLiteral("Kan ikke erstatte %1 med filen fra serveren.").arg(localPath));
    }
    syncFolder(localPath);
    WriteLog(QStringLiteral("FTP: endret navn på ") + tmpPath + QStringLiteral(" til ") +
             localPath);
    return {};
}

TransferResult SendFile(const QString& localPath, const std::optional<FtpConnection>& conn) {
    const QString fileName = QFileInfo(localPath).fileName();
    auto view = makeView();
    struct ViewEnd {
        TransferView& v;
        ~ViewEnd() { v.end(); }
    } viewEnd{*view};

    view->begin(conn ? conn->server : QString(), fileName);
    WriteLog(QStringLiteral("FTP: Starter ny sesjon for opplasting av ") + localPath);
    view->setMaximum(0);
    QFile in(localPath);
    // Checked before the server, so an unreadable file gives LocalFileUnreadable even when no
    // server is set up. isFile() rules out folders.
    if (!QFileInfo(localPath).isFile() || !in.open(QIODevice::ReadOnly)) {
        WriteLog(QStringLiteral("FTP: Kan ikke finne filstørrelse, avbryter."));
        return fail(LocalFileUnreadable, QStringLiteral("Kan ikke lese filen %1.").arg(localPath));
    }
    // Taken once and used twice: as the length announced to curl and as the figure the server's
    // copy must match.
    const qint64 size = in.size();
    view->setMaximum(size);
    if (!conn) {
        WriteLog(QStringLiteral("FTP: Ingen FTP-server er satt opp, avbryter."));
        return fail(NoServer, QStringLiteral("Ingen FTP-server er satt opp."));
    }
    WriteLog(QStringLiteral("FTP: Kobler til ") + conn->server + QStringLiteral(" som bruker ") +
             conn->user);

    // Written under a name of its own first, so that a broken upload never leaves a partial
    // file under the real name.
    const QString remote = RemoteName(conn->folder, fileName);
    // With folder "conf", "a.ini" is sent as "conf/a.ini.upload". The bare partName is needed too,
    // for the rename and delete commands.
    const QString partName = fileName + QStringLiteral(".upload");
    const QString partRemote = RemoteName(conn->folder, partName);

    Session s(*conn, *view);
    // The first target is the folder alone, "conf/", which tests connection and log-in before any
    // data is sent. The file name is not part of it and gets its own check, as it later goes into
    // raw commands.
    if (!s.valid() ||
        !s.setTarget(conn->folder.isEmpty() ? QString() : RemoteName(conn->folder, QString())) ||
        hasLineBreak(fileName)) {
        WriteLog(QStringLiteral("FTP: Feil nr. 502, kunne ikke koble til"));
        return fail(ConnectForUploadFailed,
                    QStringLiteral("Ugyldig FTP-server eller filnavn: %1").arg(conn->server));
    }
    qint64 ignored = -1;
    CURLcode rc = s.querySize(&ignored);
    // Curl reports access denied when it cannot enter the folder, which may simply not exist yet;
    // the upload then tries to create it.
    if (rc != CURLE_OK && rc != CURLE_REMOTE_ACCESS_DENIED && connectFailed(rc)) {
        WriteLog(QStringLiteral("FTP: Feil nr. 502, kunne ikke koble til"));
        return connectFailure(ConnectForUploadFailed, *conn, rc, s);
    }
    view->setState(QStringLiteral("Tilkoblet"));
    view->setState(QStringLiteral("Laster opp data"));
    s.setTarget(partRemote);
    rc = s.upload(in, size);
    // The target is still the temporary name, so this asks for the size of what has just arrived.
    // If 5000 bytes were sent and the server says 4096, or gives no size, the copy is not renamed.
    qint64 remoteSize = -1;
    if (rc == CURLE_OK)
        rc = s.querySize(&remoteSize);
    bool good = rc == CURLE_OK && remoteSize == size;
    if (good) {
        // RNFR names the file and RNTO, which must follow directly, gives its new name. If the
        // server rejects either, curl returns an error and good turns false.
        rc = s.commandsAfter(
            {QStringLiteral("RNFR ") + partName, QStringLiteral("RNTO ") + fileName});
        good = rc == CURLE_OK;
    }
    if (!good) {
        // Logged before the clean-up, whose own request would overwrite the error text. The "*"
        // before DELE tells curl to accept a refusal, for instance when no partial file exists,
        // and rc keeps the original reason for the message below.
        WriteLog(QStringLiteral("FTP: Feil nr. 506, kunne ikke laste opp filen ") + localPath +
                 QStringLiteral(" (") + s.errorDetail(rc) + QLatin1Char(')'));
        // Best effort: the partial copy under its own name goes away; the real file on the
        // server was never touched.
        s.commandsAfter({QStringLiteral("*DELE ") + partName});
    }
    view->setState(QStringLiteral("Frakoblet"));
    WriteLog(QStringLiteral("FTP: Kobler fra."));
    if (!good)
        return fail(UploadFailed, QStringLiteral("Kan ikke laste opp filen %1 til %2 (%3).")
                                      .arg(localPath, conn->server, reasonText(rc)));
    return {};
}

} // namespace orvika::core::comms
