/*
 * Listens on a loopback port picked by the system and, for each accepted socket, collects incoming
 * bytes until a blank line ends the request headers. It then replies with the status and body last
 * set by Answer and closes the connection. Silent makes it keep reading without ever answering, so
 * a client waits until it times out. lastRequest holds the most recently answered request.
 */
#pragma once
// A small HTTP server on 127.0.0.1 that answers every request with one canned response, or never answers.

#include <QByteArray>
#include <QHash>
#include <QObject>
#include <QString>
#include <QTcpServer>
#include <QTcpSocket>

namespace crvn::test {

class TestHttpServer : public QObject
{
public:
    TestHttpServer()
    {
        connect(&m_server, &QTcpServer::newConnection, this, &TestHttpServer::OnConnection);
        // With no port given, listen takes port 0, so the system picks a free port, which Url
        // reads back through serverPort.
        m_server.listen(QHostAddress::LocalHost);
    }

    void Answer(int status, const QByteArray& body)
    {
        m_silent = false;
        m_status = status;
        m_body = body;
    }
    void Silent() { m_silent = true; }
    QString Url(const QString& path = QStringLiteral("/products/corvana/ver.ini")) const
    {
        return QStringLiteral("http://127.0.0.1:%1%2").arg(m_server.serverPort()).arg(path);
    }
    QByteArray lastRequest;

private:
    void OnConnection()
    {
        while (QTcpSocket* s = m_server.nextPendingConnection()) {
            connect(s, &QTcpSocket::readyRead, this, [this, s] {
                m_pending[s] += s->readAll();
                // Headers that arrive in pieces are answered only once the blank line has come. In
                // silent mode the bytes keep piling up in m_pending and no reply is ever sent.
                if (!m_pending[s].contains("\r\n\r\n") || m_silent)
                    return;
                lastRequest = m_pending.take(s);
                // Any status other than 200, for example 500, is sent with the reason text "Not
                // Found".
                const QByteArray reason = m_status == 200 ? "OK" : "Not Found";
                s->write("HTTP/1.1 " + QByteArray::number(m_status) + ' ' + reason +
                         "\r\nContent-Type: text/html\r\nContent-Length: " + QByteArray::number(m_body.size()) +
                         "\r\nConnection: close\r\n\r\n" + m_body);
                s->disconnectFromHost();
            });
            connect(s, &QTcpSocket::disconnected, s, &QObject::deleteLater);
        }
    }

    QTcpServer m_server;
    QHash<QTcpSocket*, QByteArray> m_pending;
    bool m_silent = false;
    int m_status = 200;
    QByteArray m_body;
};

} // namespace crvn::test
