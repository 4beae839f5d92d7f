#pragma once

#include <QByteArray>
#include <QHostAddress>
#include <QList>
#include <QObject>
#include <QTimer>

class EngineProxy;
class QTcpSocket;

// One connection of the engine to its proxy (EngineProxy): reads the one
// request it carries (a GET with an absolute address over plain HTTP, or a
// CONNECT host:port for TLS), has its host resolved and checked, connects
// to the checked address (or through the search's proxy) and relays bytes
// both ways until either side closes. A plain request is sent with
// "Connection: close" and its answer told so, so the engine opens a new
// connection, checked anew, for its next request. Nothing is buffered
// whole: a side is read only while the other takes what it is sent. Every
// step is bounded in time. Deletes itself when done.
class ProxyTunnel : public QObject
{
    Q_OBJECT
public:
    ProxyTunnel(QTcpSocket *client, EngineProxy &proxy);
    ~ProxyTunnel() override;

private:
    void readRequest();
    void resolved(const QList<QHostAddress> &addresses);
    void connectNext();
    void connected();
    void relay(QTcpSocket *from, QTcpSocket *to);
    void remoteClosed();
    // Answers the engine with status (and no body), then closes.
    void answer(const QByteArray &status);
    void end();
    void makeRemote();
    // The answer's head told to close the connection, once read whole.
    QByteArray takeAnswerHead();

    enum class Step
    {
        Reading,
        Resolving,
        Connecting,
        Relaying,
        Answering,
        Ended
    };

    EngineProxy &m_proxy;
    QTcpSocket *m_client;
    QTcpSocket *m_remote = nullptr;
    QTimer m_deadline;
    QByteArray m_head;
    bool m_connect = false;
    QString m_host;
    int m_port = 0;
    // For a plain request: its first line and headers as sent on.
    QByteArray m_target;
    QByteArray m_path;
    QList<QByteArray> m_headers;
    QByteArray m_leftover;
    bool m_viaUpstream = false;
    QByteArray m_upstreamLogin;
    QList<QHostAddress> m_addresses;
    // The answer's head, until it is read whole and told to close.
    QByteArray m_answerHead;
    bool m_answerHeadDone = false;
    bool m_remoteGone = false;
    Step m_step = Step::Reading;
    int m_lookup = -1;
};
