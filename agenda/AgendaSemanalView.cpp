#include "agenda/AgendaSemanalView.h"

#include "agenda/AgendaSemanalDados.h"
#include "agenda/AgendaSemanalDialog.h"
#include "agenda/TabelaAgenda.h"
#include "app/Relogio.h"
#include "patients/MeusPacientes.h"
#include "ui/Caixa.h"
#include "ui/Fmt.h"
#include "ui/TituloPagina.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

AgendaSemanalView::AgendaSemanalView(QWidget* parent)
    : QWidget(parent)
{
    m_tabela = TabelaAgenda::criar(
        { QStringLiteral("Dia"), QStringLiteral("Início"), QStringLiteral("Fim"), QStringLiteral("Paciente"),
            QStringLiteral("Atendimento"), QStringLiteral("Valor"), QStringLiteral("Frequência") },
        this);
    m_tabela->setObjectName(QStringLiteral("tabela"));
    connect(m_tabela, &QTableWidget::cellDoubleClicked, this, &AgendaSemanalView::abrirPaciente);

    auto* paciente = new QPushButton(QStringLiteral("Agenda do paciente"), this);
    paciente->setObjectName(QStringLiteral("agendaPaciente"));
    paciente->setToolTip(QStringLiteral("Agendar, alterar ou excluir os horários do paciente selecionado"));
    auto* fechar = new QPushButton(QStringLiteral("Fechar"), this);
    connect(paciente, &QPushButton::clicked, this, &AgendaSemanalView::abrirPaciente);
    connect(fechar, &QPushButton::clicked, this, &AgendaSemanalView::solicitarFechar);

    auto* botoes = new QHBoxLayout;
    botoes->addWidget(paciente);
    botoes->addStretch();
    botoes->addWidget(fechar);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(TituloPagina::criar(QStringLiteral("Agenda Semanal"), this));
    layout->addWidget(m_tabela, 1);
    layout->addLayout(botoes);

    carregar();
}

void AgendaSemanalView::carregar()
{
    const QList<Agenda::HorarioSemanal> horarios = AgendaSemanalDados::listar();
    const QDate hoje = Relogio::hoje();
    TabelaAgenda::limpar(m_tabela, horarios.size());
    for (int i = 0; i < horarios.size(); ++i) {
        const Agenda::HorarioSemanal& h = horarios[i];
        TabelaAgenda::definir(m_tabela, i, 0, Fmt::nomeDiaSemana(h.diaDaSemana), h.idPaciente);
        TabelaAgenda::definir(m_tabela, i, 1, h.inicio);
        TabelaAgenda::definir(m_tabela, i, 2, h.fim);
        TabelaAgenda::definir(m_tabela, i, 3, h.nomePaciente);
        TabelaAgenda::definir(m_tabela, i, 4, h.descricao);
        TabelaAgenda::definir(m_tabela, i, 5, Fmt::numeroParaValor(QString::number(h.valor, 'f', 2)));
        TabelaAgenda::definir(m_tabela, i, 6, AgendaSemanalDados::textoFrequencia(h, hoje));
    }
}

void AgendaSemanalView::abrirPaciente()
{
    const int idPaciente = TabelaAgenda::idSelecionado(m_tabela);
    if (idPaciente < 0) {
        Caixa::aviso(this, QStringLiteral("Agenda Semanal"), QStringLiteral("Selecione um agendamento."));
        return;
    }
    const QVariantMap registro = MeusPacientes::lerRegistro(idPaciente);
    if (registro.isEmpty()) {
        Caixa::aviso(this, QStringLiteral("Agenda Semanal"),
            QStringLiteral("Este paciente não está mais no cadastro."));
        return;
    }
    AgendaSemanalDialog dialogo(registro, this);
    dialogo.exec();
    carregar();
}
