/*
 * An icon engine that reads an SVG resource once as bytes. On each pixmap request it rewrites the
 * ink and paper colour strings to the palette's WindowText and Base colours, then renders with
 * QSvgRenderer. paint scales the request to the device pixel ratio.
 */
#include "ui/paletteiconengine.h"

#include <QFile>
#include <QApplication>
#include <QGuiApplication>
#include <QPainter>
#include <QPalette>
#include <QStyle>
#include <QStyleOption>
#include <QSvgRenderer>

PaletteIconEngine::PaletteIconEngine(const QString &resource)
{
    QFile file(resource);
    // An unreadable resource leaves m_drawing empty, so isNull reports true.
    if (file.open(QIODevice::ReadOnly))
        m_drawing = file.readAll();
}

void PaletteIconEngine::paint(QPainter *painter, const QRect &rect, QIcon::Mode mode, QIcon::State state)
{
    // A 16x16 rect on a ratio-2 screen asks for a 32x32 pixmap, which is marked ratio 2 so it
    // draws at 16x16 logical size.
    const qreal scale = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
    QPixmap drawn = pixmap(rect.size() * scale, mode, state);
    drawn.setDevicePixelRatio(scale);
    painter->drawPixmap(rect, drawn);
}

QPixmap PaletteIconEngine::pixmap(const QSize &size, QIcon::Mode mode, QIcon::State)
{
    // Read at each painting: the palette may change while the program runs.
    const QPalette palette = QGuiApplication::palette();
    const QPalette::ColorGroup group = mode == QIcon::Disabled ? QPalette::Disabled : QPalette::Active;
    QByteArray drawing = m_drawing;
    // The swap is textual, so only exact matches of the constant strings change; name() gives
    // "#rrggbb".
    drawing.replace(kInk, palette.color(group, QPalette::WindowText).name().toLatin1());
    for (const char *paper : kPapers)
        drawing.replace(paper, palette.color(group, QPalette::Base).name().toLatin1());
    QPixmap result(size);
    result.fill(Qt::transparent);
    QSvgRenderer renderer(drawing);
    // An SVG that fails to parse yields a fully transparent pixmap.
    if (renderer.isValid()) {
        QPainter painter(&result);
        renderer.render(&painter, QRectF(QPointF(0, 0), QSizeF(size)));
    }
    // The coloured drawings (start, continue, stop) have no ink to dim: a
    // disabled one takes the style's disabled look, or it reads as enabled.
    if (mode == QIcon::Disabled && qobject_cast<QApplication *>(QCoreApplication::instance())) {
        const QStyleOption option;
        return QApplication::style()->generatedIconPixmap(QIcon::Disabled, result, &option);
    }
    return result;
}

QIconEngine *PaletteIconEngine::clone() const
{
    return new PaletteIconEngine(*this);
}

QString PaletteIconEngine::key() const
{
    return QStringLiteral("PaletteIconEngine");
}
