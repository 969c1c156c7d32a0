#pragma once

#include <QJsonArray>
#include <QString>

class QLabel;
class QNetworkAccessManager;
class QPlainTextEdit;
class QWidget;

// The forum's message dialog, shared by a new topic and an edit: a topic
// title when `titulo` is given, the 5000-character text, and an attachment
// strip when `nam` and `anexos` are given. `anexos` holds, on the way in,
// attachment records already on the server to show again, and on the way out
// the records of the strip in its order. True when confirmed, with the title
// and the text written back without surrounding blanks; on cancel nothing is
// written back and the strip's attachments are deleted on the server.
bool dialogoMensagem(QWidget* pai, const QString& tituloJanela, QString* titulo, QString* texto,
    QNetworkAccessManager* nam, QJsonArray* anexos, bool textoOpcional);

// A plain-text box in `pai` that never holds more than `limite` characters
// (UTF-16 units) and keeps `contador` at "n / limite".
QPlainTextEdit* editorComContador(int limite, QLabel* contador, QWidget* pai);
