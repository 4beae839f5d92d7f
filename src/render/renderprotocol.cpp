/*
 * Encodes and decodes the messages between the crawl and the render helper, and builds the browser
 * engine switches the helper passes on. Each request and each answer is one compact JSON object
 * followed by a newline, so a reader can split its input at newlines. Byte fields travel as JSON
 * strings built from UTF-8 and are turned back into bytes with toUtf8. A request without an
 * address is refused. An answer that has an "error" member is read as a failure, and its page
 * fields are not read.
 */
#include "render/renderprotocol.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUrl>

namespace {

QByteArray jsonLine(const QJsonObject &object)
{
    // Compact JSON escapes any newline inside a string, so this '\n' is the only one in the
    // message and marks its end, which PageRenderer::readAnswers splits on.
    return QJsonDocument(object).toJson(QJsonDocument::Compact) + '\n';
}

bool objectOf(const QByteArray &line, QJsonObject &object, QString &error)
{
    QJsonParseError parse;
    // trimmed drops a trailing "\r" or spaces; a valid document that is not an object, such as an
    // array, is still refused.
    const QJsonDocument document = QJsonDocument::fromJson(line.trimmed(), &parse);
    if (parse.error != QJsonParseError::NoError || !document.isObject()) {
        error = QStringLiteral("not a JSON object: %1").arg(parse.errorString());
        return false;
    }
    object = document.object();
    return true;
}

QByteArray bytes(const QJsonObject &object, const char *name)
{
    // A missing or non-string member gives empty bytes.
    return object.value(QLatin1String(name)).toString().toUtf8();
}

QString text(const QJsonObject &object, const char *name)
{
    return object.value(QLatin1String(name)).toString();
}

} // namespace

RenderAnswer failedRender(const QString &why)
{
    RenderAnswer answer;
    answer.error = why;
    return answer;
}

QByteArray encodeRenderRequest(const RenderRequest &r)
{
    // Byte fields go out as UTF-8 text; decodeRenderRequest turns them back with toUtf8.
    return jsonLine({{"address", QString::fromUtf8(r.address)},
                     {"userAgent", QString::fromUtf8(r.userAgent)},
                     {"proxyHost", r.proxyHost},
                     {"proxyPort", r.proxyPort},
                     {"proxyUser", r.proxyUser},
                     {"proxyPassword", r.proxyPassword},
                     {"loginHost", r.loginHost},
                     {"loginUser", r.loginUser},
                     {"loginPassword", r.loginPassword},
                     {"timeBoundMs", r.timeBoundMs},
                     {"screens", r.screens},
                     {"startHost", r.startHost},
                     {"startPort", r.startPort},
                     {"caFile", r.caFile}});
}

bool decodeRenderRequest(const QByteArray &line, RenderRequest &r, QString &error)
{
    QJsonObject o;
    if (!objectOf(line, o, error))
        return false;
    r.address = bytes(o, "address");
    if (r.address.isEmpty()) {
        error = QStringLiteral("the request names no address");
        return false;
    }
    r.userAgent = bytes(o, "userAgent");
    r.proxyHost = text(o, "proxyHost");
    // toInt() without a default gives 0 when the port is missing.
    r.proxyPort = o.value(QLatin1String("proxyPort")).toInt();
    r.proxyUser = text(o, "proxyUser");
    r.proxyPassword = text(o, "proxyPassword");
    r.loginHost = text(o, "loginHost");
    r.loginUser = text(o, "loginUser");
    r.loginPassword = text(o, "loginPassword");
    // r is not reset first, so a line without timeBoundMs or screens keeps whatever value r
    // already held for that field.
    r.timeBoundMs = o.value(QLatin1String("timeBoundMs")).toInt(r.timeBoundMs);
    r.screens = o.value(QLatin1String("screens")).toInt(r.screens);
    r.startHost = text(o, "startHost");
    r.startPort = o.value(QLatin1String("startPort")).toInt();
    r.caFile = text(o, "caFile");
    return true;
}

QByteArray encodeRenderAnswer(const RenderAnswer &a)
{
    // refused and refusedWhy go with every answer, whether failed or rendered.
    QJsonObject line{{"refused", a.refused}, {"refusedWhy", a.refusedWhy}};
    if (!a.rendered()) {
        line.insert(QStringLiteral("error"), a.error);
        return jsonLine(line);
    }
    QJsonArray pictures;
    for (const QByteArray &picture : a.pictures)
        pictures.append(QString::fromUtf8(picture));
    line.insert(QStringLiteral("finalAddress"), QString::fromUtf8(a.finalAddress));
    line.insert(QStringLiteral("html"), QString::fromUtf8(a.html));
    line.insert(QStringLiteral("pictures"), pictures);
    return jsonLine(line);
}

bool decodeRenderAnswer(const QByteArray &line, RenderAnswer &a, QString &error)
{
    QJsonObject o;
    if (!objectOf(line, o, error))
        return false;
    // Clearing a first means no page field from an earlier decode survives into this one.
    a = RenderAnswer();
    a.refused = o.value(QLatin1String("refused")).toInt();
    a.refusedWhy = text(o, "refusedWhy");
    // The presence of "error" alone decides that this is a failure; an empty reason is replaced so
    // the failure always carries some text.
    if (o.contains(QLatin1String("error"))) {
        a.error = text(o, "error");
        if (a.error.isEmpty())
            a.error = QStringLiteral("the helper gave no reason");
        return true;
    }
    a.finalAddress = bytes(o, "finalAddress");
    a.html = bytes(o, "html");
    // Empty or non-string pictures are dropped.
    for (const auto &picture : o.value(QLatin1String("pictures")).toArray())
        if (!picture.toString().isEmpty())
            a.pictures.append(picture.toString().toUtf8());
    return true;
}

QByteArray quietEngineFlags(bool root)
{
    QByteArray flags("--disable-background-networking --disable-component-update --disable-sync "
                     "--disable-domain-reliability --disable-breakpad --no-pings --dns-prefetch-disable "
                     "--disable-gpu");
    // Only a process running as root gets --no-sandbox; helperEnvironment sets
    // QTWEBENGINE_DISABLE_SANDBOX in that same case.
    if (root)
        flags += " --no-sandbox";
    return flags;
}

QByteArray engineProxyFlags(int port)
{
    return "--proxy-server=http://127.0.0.1:" + QByteArray::number(port) + " --proxy-bypass-list=<-loopback>";
}

bool isEngineProxyFlag(const QByteArray &flag)
{
    // The check is by prefix, so both the bare form and the "=value" form of each switch match.
    return flag.startsWith("--proxy-server") || flag.startsWith("--proxy-bypass-list")
        || flag.startsWith("--proxy-pac-url") || flag.startsWith("--no-proxy-server")
        || flag.startsWith("--proxy-auto-detect");
}
