#pragma once
// One file up to or down from the FTP server, synchronously, with a small progress window
// and a log line for every step. A download replaces the local file only when the new copy
// has arrived whole (the previous one is kept with the extension "old"); an upload goes to
// a temporary remote name, is checked against the server's size and only then renamed over
// the old remote file.

#include "ftpsettings.h"

#include <QString>
#include <functional>
#include <memory>

namespace orvika::core::comms {

// Transfer status: 0 when the file arrived; otherwise the number of the failure.
enum TransferStatus : int {
    TransferOk = 0,
    DownloadFailed = 500,
    ConnectForDownloadFailed = 501,
    ConnectForUploadFailed = 502,
    RemoteFileMissing = 503,
    LocalFileUnreadable = 504,
    RemoteFileEmpty = 505,
    UploadFailed = 506,
    NoServer = 507,
};

struct TransferResult {
    int status = TransferOk;
    QString message; // for the user, Norwegian; empty when the transfer worked
    bool ok() const { return status == TransferOk; }
};

// The window of one transfer. The windows layer installs a factory; without one the
// transfer runs without a window.
class TransferView {
public:
    virtual ~TransferView();
    virtual void begin(const QString& caption, const QString& fileName) = 0;
    virtual void setMaximum(qint64 bytes) = 0;
    virtual void setState(const QString& text) = 0; // "Tilkoblet", "Laster ned data", ...
    virtual void setBytes(qint64 bytes) = 0;
    virtual void end() = 0;
    // True stops the transfer at the next block (a closed window, a test).
    virtual bool cancelRequested() { return false; }
};
using TransferViewFactory = std::function<std::unique_ptr<TransferView>()>;
void SetTransferViewFactory(TransferViewFactory factory);

// The connection values are loaded from the settings for every transfer ...
TransferResult FetchFile(const QString& localPath, const ServerOverride* over = nullptr);
TransferResult SendFile(const QString& localPath, const ServerOverride* over = nullptr);
// ... or given, for transfers made while the settings store is closed; nullopt (no server
// known) is refused.
TransferResult FetchFile(const QString& localPath, const std::optional<FtpConnection>& conn);
TransferResult SendFile(const QString& localPath, const std::optional<FtpConnection>& conn);

} // namespace orvika::core::comms
