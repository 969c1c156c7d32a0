/*
 * Writes a month's patients, sessions and notes straight into the database and finds their rows in
 * the table of a window. sessao and nota take the id that paciente returns, so patients come
 * first. A failed QVERIFY marks the running test as failed but leaves only the helper, so the test
 * function itself goes on.
 */
#include "support/NotasMesTeste.h"

#include "support/BancoTeste.h"

#include "nfse/NfseConfig.h"
#include "nfse/NfseTabelas.h"

#include <QTableWidget>
#include <QTime>
#include <QtTest>

namespace NotasMesTeste {
namespace {

// Columns and values come from one walk over the map, so they stay paired: cpf and nome give
// "(cpf,nome) VALUES (?,?)". Names go into the text as they are; values are bound.
int inserir(const QString& tabela, QVariantMap valores)
{
    QStringList colunas;
    QVariantList v;
    for (auto it = valores.cbegin(); it != valores.cend(); ++it) {
        colunas << it.key();
        v << it.value();
    }
    return BancoTeste::inserir(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                                   .arg(tabela, colunas.join(QLatin1Char(',')),
                                       QStringList(colunas.size(), QStringLiteral("?")).join(QLatin1Char(','))),
        v);
}

} // namespace

int paciente(const QString& nome, const QString& cpf, const QVariantMap& extras)
{
    QVariantMap v = extras;
    v.insert(QStringLiteral("nome"), nome);
    v.insert(QStringLiteral("cpf"), cpf);
    const int id = inserir(QStringLiteral("meus_pacientes"), v);
    // QVERIFY returns without a value, so inside a function that returns int it needs a void
    // lambda.
    [&] { QVERIFY(id > 0); }();
    return id;
}

// The name is read from meus_pacientes, so the patient must already exist. Without `horario`,
// patient 3 gets 08h00 plus 120 seconds, 08h02; two sessions of one patient on the same day need
// explicit times to differ.
void sessao(int idPaciente, const QString& data, const QString& horario, bool falta)
{
    QVERIFY(BancoTeste::executar(
        QStringLiteral("INSERT INTO agenda_realizada (data, horario, id_atendimento, descricao_atendimento, "
                       "tempo_atendimento, valor_atendimento, id_paciente, nome_paciente, compareceu, cobrar, "
                       "valor_cobrado, fechamento_dia) VALUES (?, ?, 0, 'Psicoterapia', '01h00', 150, ?, "
                       "(SELECT nome FROM meus_pacientes WHERE id = ?), ?, 1, 150, 1)"),
        { data, horario.isEmpty() ? QTime(8, 0).addSecs(60 * (idPaciente - 1)).toString(QStringLiteral("HH'h'mm")) : horario,
            idPaciente, idPaciente, falta ? 0 : 1 }));
}

int nota(int idPaciente, const QString& competencia, const QString& situacao, const QVariantMap& extras)
{
    Nfse::garantirTabelas();
    QVariantMap v { { QStringLiteral("ambiente"), QStringLiteral("2") }, { QStringLiteral("valor"), 150.0 },
        { QStringLiteral("n_dps"), QString::number(40 + idPaciente) },
        { QStringLiteral("mensagens"), QStringLiteral("Mensagem da Sefin\nsegunda linha") } };
    // Later inserts replace earlier ones: extras override the defaults above, and the three
    // arguments below override extras. Patient 3 gets n_dps "43" unless extras says otherwise.
    for (auto it = extras.cbegin(); it != extras.cend(); ++it)
        v.insert(it.key(), it.value());
    v.insert(QStringLiteral("id_paciente"), idPaciente);
    v.insert(QStringLiteral("competencia"), competencia);
    v.insert(QStringLiteral("situacao"), situacao);
    const int id = inserir(QStringLiteral("nfse_notas"), v);
    [&] { QVERIFY(id > 0); }();
    return id;
}

void configurar(const QString& ambiente, const QString& regra)
{
    Nfse::garantirTabelas();
    // Loaded first so that the fields not set here keep their values.
    Nfse::Config c = Nfse::carregarConfig();
    c.ambiente = ambiente;
    c.cod_municipio = QStringLiteral("3550308");
    c.competencia_regra = regra;
    QVERIFY(c.salvar());
}

QTableWidget* tabela(QWidget* janela)
{
    return janela->findChild<QTableWidget*>();
}

int linhaDe(QTableWidget* t, const QString& nome, int ordem)
{
    // ordem counts down only on matching rows: for Ana, Bia, Ana and ordem 1, row 0 lowers it to
    // 0, row 1 leaves it, and row 2 is returned.
    for (int l = 0; l < t->rowCount(); ++l)
        if (t->item(l, 0) && t->item(l, 0)->text() == nome && ordem-- == 0)
            return l;
    return -1;
}

} // namespace NotasMesTeste
