// Open-document requests between launches: the first running instance listens on a socket that
// only its own user can reach; a second launch hands it the files of its command line and ends.
// A request is one absolute path per line in UTF-8 and an empty line at its end; anything
// oversized, malformed or cut short is dropped.
#pragma once

#include <QObject>
#include <QStringList>

#include <functional>
#include <optional>

class QLocalServer;
class QLocalSocket;

class CDocumentRequestServer : public QObject {
public:
    using Handler = std::function<void(const QStringList& paths)>;

    explicit CDocumentRequestServer(Handler handler, QObject* parent = nullptr);
    ~CDocumentRequestServer() override;

    // False when another instance already listens under the name.
    bool listen(const QString& name);

    static constexpr qint64 kMaxRequestBytes = 1 << 20;
    static constexpr int kMaxPaths = 4096;

    // The request's paths; nothing when it is not a valid request.
    static std::optional<QStringList> parseRequest(const QByteArray& request);

private:
    void accept();
    void readFrom(QLocalSocket* socket);

    Handler m_handler;
    QLocalServer* m_server;
};

// The socket name of the instance of this user, login and display: a start on another display,
// or by another login, opens a window of its own there rather than handing its photos to a
// window the user cannot see. display and session as the environment names them ("xcb:0",
// a login's session id); either may be empty.
QString DocumentRequestSocketName(const QString& display, const QString& session);
// The same for the display this process shows its windows on and the login it runs in.
QString DocumentRequestSocketName();

// Sends the paths to an instance that listens; false when none does.
bool SendDocumentRequest(const QString& name, const QStringList& paths, int timeoutMs = 2000);
