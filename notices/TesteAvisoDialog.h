#pragma once

#include <QDialog>
#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <functional>

class QComboBox;
class QFormLayout;
class QGroupBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTextEdit;
class QTimer;

// The dialog "Teste dos avisos": a preview of each automatic message as the
// recipient will read it (the server checks the request and sends nothing)
// and one real test send to the professional's own mobile or e-mail. It knows
// nothing of the product: kinds, form fields and the callbacks that build the
// data, post and word the replies come in a `Produto` record. Every failure
// shows in place, in the preview or in the result box; nothing leaves the
// dialog but the previews and the test the user asks for.
class TesteAvisoDialog : public QDialog {
    Q_OBJECT
public:
    enum TipoCampo { Texto = 0, Data = 1, Hora = 2, Valor = 3 };

    struct TipoMensagem {
        QString chave; // sent as the notice type
        QString rotulo; // text of the kind box
        QStringList campos; // keys of the fields this kind uses
    };

    struct Campo {
        QString chave;
        QString rotulo; // ends with a colon
        TipoCampo tipo = Texto;
        QString exemplo; // for a Data field: days after today, as decimal text
        int tamanhoMaximo = 0; // Texto and Valor: 0 for no limit
        QString dica;
    };

    using Retorno = std::function<void(int status, const QJsonObject& resposta, const QString& erroRede)>;

    struct Produto {
        QString nome; // shown in the preview's tool tip
        QString destinatario; // "o paciente"; empty: "a pessoa"
        QList<TipoMensagem> tipos;
        QList<Campo> campos;
        // The kind, the channel ("whatsapp" or "email") and the values typed
        // (amounts in centavos) into the request's "tipo", "dados" and
        // "referencia"; false with erro refuses the request.
        std::function<bool(const QString& tipo, const QString& canal, const QMap<QString, QString>& valores,
            QString* tipoServidor, QJsonObject* dados, QJsonObject* referencia, QString* erro)>
            montar;
        // Posts corpo to caminho and calls the reply function once.
        std::function<void(const QString& caminho, const QJsonObject& corpo, Retorno retorno)> enviar;
        // A WhatsApp model's text with its "{{n}}" placeholders; empty when
        // the name is unknown.
        std::function<QString(const QString& modelo)> modeloWhatsApp;
        std::function<QString(int status, const QJsonObject& resposta, const QString& erroRede)> textoDeErro;
        // The warnings a reply carries.
        std::function<QStringList(const QJsonObject& resposta)> notas;
    };

    // `enviar` and `textoDeErro` must be set. Sends the first preview at once.
    TesteAvisoDialog(const Produto& produto, const QString& celular, const QString& email, QWidget* parent);

    // Builds the request and sends it as a preview ("simular": true).
    void atualizarPrevia();
    // Builds the request and sends it for real ("teste": true).
    void enviar();

private:
    QString canalAtual() const;
    QString tipoAtual() const;
    QStringList camposDoTipo() const;
    void mostrarLinha(QWidget* editor, bool visivel);
    void agendarPrevia();
    void ajustarFormulario();
    QWidget* criarEditor(const Campo& campo);
    // The value of a field's editor as the data summary shows it.
    QString valorMostrado(const Campo& campo, QWidget* editor) const;
    bool montarPedido(QString* caminho, QJsonObject* corpo, QString* erro) const;
    QString textoDaPrevia(const QJsonObject& resposta, const QJsonObject& corpo) const;
    QStringList linhasDoEnvio(int status, const QJsonObject& resposta, const QString& erroRede, bool whatsApp,
        const QJsonObject& corpo);

    Produto produto;
    QFormLayout* formulario = nullptr;
    QComboBox* caixaCanal = nullptr;
    QComboBox* caixaTipo = nullptr;
    QMap<QString, QWidget*> editores;
    QLineEdit* editCelular = nullptr;
    QLineEdit* editEmail = nullptr;
    QGroupBox* grupoPrevia = nullptr;
    QTextEdit* textoPrevia = nullptr;
    QPlainTextEdit* textoResultado = nullptr;
    QPushButton* botaoEnviar = nullptr;
    QTimer* temporizador = nullptr;
    int geracaoPrevia = 0;
    bool previaOk = false;
    bool enviando = false;
};
