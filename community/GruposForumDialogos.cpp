// The group creation flow and its name-and-description dialog.
#include "community/GruposForum.h"

#include "community/DialogoDescartavel.h"
#include "community/ForumApi.h"
#include "shell/DialogoNaTela.h"
#include "ui/Caixa.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace GruposForum {

// Serves both creation, which passes empty strings, and editing, which passes the current values.
// The outputs are written only after exec() reports acceptance, and the handler below is what
// grants it.
bool pedirDadosDoGrupo(QWidget* pai, const QString& titulo, QString* nome, QString* descricao)
{
    DialogoDescartavel dialogo(pai);
    dialogo.setWindowTitle(titulo);
    DialogoNaTela::dimensionar(&dialogo, QSize(480, 280));
    auto* layout = new QVBoxLayout(&dialogo);
    auto* form = new QFormLayout;
    auto* campoNome = new QLineEdit(*nome, &dialogo);
    // Applies to the initial value too: a longer name passed in is cut to 80 characters.
    campoNome->setMaxLength(80);
    campoNome->setPlaceholderText(QStringLiteral("ex.: Supervisão TCC"));
    auto* campoDescricao = new QPlainTextEdit(&dialogo);
    campoDescricao->setPlainText(*descricao);
    campoDescricao->setMaximumHeight(110);
    campoDescricao->setPlaceholderText(QStringLiteral("Do que o grupo trata (opcional, até 500 caracteres)"));
    // Tab moves on to the next control instead of entering a tab character in the text.
    campoDescricao->setTabChangesFocus(true);
    form->addRow(QStringLiteral("Nome do grupo:"), campoNome);
    form->addRow(QStringLiteral("Descrição:"), campoDescricao);
    layout->addLayout(form);
    auto* nota
        = new QLabel(QStringLiteral("Só os membros convidados (pelo ID Sistema) veem o grupo. As regras "
                                    "de uso do fórum valem também aqui."),
            &dialogo);
    nota->setWordWrap(true);
    nota->setStyleSheet(QStringLiteral("color: palette(mid); font-size: 11px;"));
    layout->addWidget(nota);
    auto* botoes = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialogo);
    botoes->button(QDialogButtonBox::Ok)->setText(QStringLiteral("Salvar"));
    botoes->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Cancelar"));
    layout->addWidget(botoes);
    QObject::connect(botoes, &QDialogButtonBox::rejected, &dialogo, &QDialog::reject);
    // Closes the dialog only when both checks pass; otherwise the fields keep what was typed.
    QObject::connect(botoes, &QDialogButtonBox::accepted, &dialogo, [&] {
        if (campoNome->text().trimmed().isEmpty()) {
            Caixa::aviso(&dialogo, titulo, QStringLiteral("Informe o nome do grupo."));
            return;
        }
        // QPlainTextEdit has no length limit of its own, so the size is tested here. It counts the
        // text as typed, before the trim: 498 letters and 3 line breaks make 501 and are refused.
        if (campoDescricao->toPlainText().size() > 500) {
            Caixa::aviso(&dialogo, titulo, QStringLiteral("A descrição pode ter até 500 caracteres."));
            return;
        }
        dialogo.accept();
    });
    campoNome->setFocus();
    dialogo.marcarInicio();
    if (dialogo.exec() != QDialog::Accepted)
        return false;
    *nome = campoNome->text().trimmed();
    *descricao = campoDescricao->toPlainText().trimmed();
    return true;
}

void criarGrupo(QWidget* pai, QNetworkAccessManager* nam, std::function<void(const QJsonObject&)> aoCriar)
{
    QString nome;
    QString descricao;
    if (!pedirDadosDoGrupo(pai, QStringLiteral("Criar grupo"), &nome, &descricao))
        return;
    // The description is optional, and an empty one is left out of the request altogether.
    QJsonObject corpo { { QStringLiteral("nome"), nome } };
    if (!descricao.isEmpty())
        corpo.insert(QStringLiteral("descricao"), descricao);
    // The reply comes after this function has returned, when the page may have been destroyed; the
    // QPointer then reads as null.
    QPointer<QWidget> alvo(pai);
    // A null `alvo` alone cannot tell a destroyed parent from one that was never given. With this
    // flag, a destroyed parent ends the callback silently, while a call made without a parent
    // still shows its messages and runs `aoCriar`.
    const bool comPai = pai != nullptr;
    ForumApi::chamar(nam, "POST", QStringLiteral("/v1/forum/grupos"), &corpo,
        [alvo, comPai, aoCriar](int, const QJsonObject& resposta, const QString& mensagem, const QString&) {
            if (comPai && !alvo)
                return; // the page that asked is gone
            if (!mensagem.isEmpty()) {
                Caixa::aviso(alvo, QStringLiteral("Criar grupo"), mensagem);
                return;
            }
            // The user hears of the success before `aoCriar` runs, so whatever the caller opens or
            // refreshes comes after this message.
            Caixa::informacao(alvo, QStringLiteral("Criar grupo"),
                QStringLiteral("Grupo criado! Você é o administrador.\n\nEm \"Gerenciar grupo\", convide os "
                               "colegas pelo ID Sistema deles."));
            aoCriar(resposta.value(QStringLiteral("grupo")).toObject());
        });
}

} // namespace GruposForum
