#include "CDocumentRequests.h"

#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLocalServer>
#include <QLocalSocket>

#include <unistd.h>

namespace {

// A part of a socket's file name: letters and digits as they are, anything else an underscore,
// and never so long that the name would pass the socket path's limit.
QString NamePart(const QString& text)
{
    constexpr int kLongest = 32;
    QString part;
    for (const QChar c : text.left(kLongest))
        part += c.isLetterOrNumber() && c.unicode() < 128 ? c : QChar('_');
    return part;
}

}  // namespace

QString DocumentRequestSocketName(const QString& display, const QString& session)
{
    return QString("Panoquilt-%1-%2-%3").arg(::getuid()).arg(NamePart(session), NamePart(display));
}

QString DocumentRequestSocketName()
{
    // The display the windows go to: the platform's, with the X or Wayland display it connects to.
    QString display = QGuiApplication::platformName();
    const QByteArray x = qgetenv("DISPLAY"), wayland = qgetenv("WAYLAND_DISPLAY");
    if (display == QLatin1String("xcb"))
        display += QString::fromLocal8Bit(x);
    else if (display.startsWith(QLatin1String("wayland")))
        display += QString::fromLocal8Bit(wayland);
    return DocumentRequestSocketName(display, QString::fromLocal8Bit(qgetenv("XDG_SESSION_ID")));
}

CDocumentRequestServer::CDocumentRequestServer(Handler handler, QObject* parent)
    : QObject(parent), m_handler(std::move(handler)), m_server(new QLocalServer(this))
{
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    connect(m_server, &QLocalServer::newConnection, this, &CDocumentRequestServer::accept);
}

CDocumentRequestServer::~CDocumentRequestServer() = default;

bool CDocumentRequestServer::listen(const QString& name)
{
    // Listening would take the name over from a running instance, so ask first whether one
    // answers; a socket left behind by an instance that crashed answers nobody and is replaced.
    QLocalSocket probe;
    probe.connectToServer(name);
    if (probe.waitForConnected(500)) {
        probe.disconnectFromServer();
        return false;
    }
    QLocalServer::removeServer(name);
    return m_server->listen(name);
}

std::optional<QStringList> CDocumentRequestServer::parseRequest(const QByteArray& request)
{
    // A request ends with an empty line; a connection that closes before it (a probe, a
    // sender that died) asked for nothing.
    if (request.size() > kMaxRequestBytes || !(request == "\n" || request.endsWith("\n\n")))
        return std::nullopt;
    QStringList paths;
    const QList<QByteArray> lines = request.chopped(1).split('\n');
    for (const QByteArray& line : lines) {
        if (line.isEmpty())
            continue;
        const QString path = QString::fromUtf8(line);
        // Only whole, absolute paths: no control characters, nothing that could read as an option.
        if (!QDir::isAbsolutePath(path) || path.contains(QChar('\0')) || path.contains('\r'))
            return std::nullopt;
        if (paths.size() >= kMaxPaths)
            return std::nullopt;
        paths << QDir::cleanPath(path);
    }
    return paths;
}

void CDocumentRequestServer::accept()
{
    while (QLocalSocket* socket = m_server->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        socket->setReadBufferSize(kMaxRequestBytes + 1);
        connect(socket, &QLocalSocket::readyRead, this, [socket] {
            if (socket->bytesAvailable() > kMaxRequestBytes)
                socket->abort();
        });
        connect(socket, &QLocalSocket::readChannelFinished, this, [this, socket] { readFrom(socket); });
    }
}

void CDocumentRequestServer::readFrom(QLocalSocket* socket)
{
    const QByteArray request = socket->read(kMaxRequestBytes + 1);
    socket->disconnectFromServer();
    if (const auto paths = parseRequest(request))
        m_handler(*paths);
}

bool SendDocumentRequest(const QString& name, const QStringList& paths, int timeoutMs)
{
    QLocalSocket socket;
    socket.connectToServer(name);
    if (!socket.waitForConnected(timeoutMs))
        return false;
    QByteArray request;
    for (const QString& path : paths)
        request += QFileInfo(path).absoluteFilePath().toUtf8() + '\n';
    socket.write(request + '\n');
    socket.waitForBytesWritten(timeoutMs);
    socket.disconnectFromServer();
    if (socket.state() != QLocalSocket::UnconnectedState)
        socket.waitForDisconnected(timeoutMs);
    return true;
}
