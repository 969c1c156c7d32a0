#pragma once

#include <QList>
#include <QObject>
#include <QUrl>

// Stands for the desktop: install with QDesktopServices::setUrlHandler("file",
// &desktop, "abrir"); it keeps every file the program asks it to open.
class DesktopTeste : public QObject {
    Q_OBJECT
public:
    QList<QUrl> pedidos;
public Q_SLOTS:
    void abrir(const QUrl& url);
};
