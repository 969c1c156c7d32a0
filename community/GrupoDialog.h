#pragma once

#include <QDialog>
#include <QJsonArray>
#include <QJsonObject>

class QNetworkAccessManager;
class QPushButton;
class QTableWidget;
class RotuloNome;

// The modal window "Gerenciar grupo": the group's header, its members and
// pending invitations, and the actions allowed to the user's role. It asks
// the server again after every change; after it closes the opener reads
// `grupoIndisponivel`.
class GrupoDialog : public QDialog {
    Q_OBJECT
public:
    GrupoDialog(const QString& grupoId, QWidget* parent = nullptr);

    // True once the user left or closed the group, or it failed to load.
    bool grupoIndisponivel = false;

    void carregar();
    // The selected member's object; empty without a selection.
    QJsonObject membroSelecionado() const;
    void atualizarBotoes();
    void convidar();
    void removerOuCancelar();
    void tornarAdministrador();
    void editar();
    void sair();
    void encerrar();

private:
    void mostrarGrupo(const QJsonObject& resposta);
    bool pedirIdSistema(QString* idSistema);

    QString grupoId;
    QNetworkAccessManager* rede;
    QJsonObject grupo;
    QJsonArray membros;
    bool souAdministrador = false;

    RotuloNome* cabecalho;
    RotuloNome* descricao;
    QTableWidget* tabela;
    QPushButton* botaoConvidar;
    QPushButton* botaoRemover;
    QPushButton* botaoAdministrador;
    QPushButton* botaoEditar;
    QPushButton* botaoSair;
    QPushButton* botaoEncerrar;
};
