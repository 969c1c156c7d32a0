/*
 * Turns short text lines into rows of the agenda tables, so a test can write its schedule
 * compactly. Each writer splits its line, takes patient ids from idDe and inserts through
 * BancoTeste. A failed insert marks the running test as failed but returns only from the helper,
 * so the caller carries on.
 */
#include "AgendaTeste.h"

#include "BancoTeste.h"

#include <QStringList>
#include <QtTest>

namespace AgendaTeste {

// The id is the position in the list: empty is 0, Ana 1, Davi 4. A name outside the list gives -1.
int idDe(const QString& nome)
{
    static const QStringList pacientes = { QString(), QStringLiteral("Ana"), QStringLiteral("Bia"),
        QStringLiteral("Caio"), QStringLiteral("Davi") };
    return nome.isEmpty() ? 0 : int(pacientes.indexOf(nome));
}

// Morning and afternoon are separated by a bar. "|14:00-18:00" leaves the morning inactive with
// empty hours, because its half does not split into two times.
void gravarExpediente(int nrDia, const QString& expediente)
{
    const QStringList periodos = expediente.split(QLatin1Char('|'));
    QVariantList v = { nrDia };
    for (int i = 0; i < 2; ++i) {
        const QStringList horas = periodos.value(i).split(QLatin1Char('-'));
        v << int(horas.size() == 2) << horas.value(0) << horas.value(1);
    }
    QVERIFY(BancoTeste::executar(
        QStringLiteral("INSERT INTO cfg_agenda (nr_dia_semana, ativo_manha, inicio_manha, fim_manha, "
                       "ativo_tarde, inicio_tarde, fim_tarde) VALUES (?,?,?,?,?,?,?)"),
        v));
}

// "14:00-14:50 Ana 2025-03-03" sets a reference date; without the third word it is empty. Times
// and name are required.
void gravarSemanal(int nrDia, const QString& linha)
{
    const QStringList p = linha.split(QLatin1Char(' '));
    const QStringList horas = p.at(0).split(QLatin1Char('-'));
    QVERIFY(BancoTeste::executar(
        QStringLiteral(
            "INSERT INTO agenda_semanal (dia_da_semana, id_atendimento, descricao_atendimento, "
            "tempo_atendimento, inicio_atendimento, fim_atendimento, valor_atendimento, "
            "data_referencia, id_paciente, nome_paciente) VALUES (?,1,'Sessão','00h50',?,?,150,?,?,?)"),
        { nrDia, horas.at(0), horas.at(1), p.value(2), idDe(p.at(1)), p.at(1) }));
}

// "14:00-14:50 Ana>Bia" replaces Ana (1) with Bia (2). Either side of the sign may be empty,
// giving patient and appointment id 0, but the sign itself is required.
void gravarExcecao(const QDate& data, const QString& linha)
{
    const QStringList p = linha.split(QLatin1Char(' '));
    const QStringList horas = p.at(0).split(QLatin1Char('-'));
    const QStringList quem = p.at(1).split(QLatin1Char('>'));
    const QString original = quem.at(0), substituto = quem.at(1);
    QVERIFY(BancoTeste::executar(
        QStringLiteral("INSERT INTO agenda_excecoes (data, inicio_atendimento, fim_atendimento, "
                       "id_paciente_original, nome_paciente_original, id_atendimento_original, "
                       "id_paciente_substituto, nome_paciente_substituto, id_atendimento_substituto, "
                       "descricao_atendimento_substituto) VALUES (?,?,?,?,?,?,?,?,?,?)"),
        { data.toString(Qt::ISODate), horas.at(0), horas.at(1), idDe(original), original,
            int(!original.isEmpty()), idDe(substituto), substituto, int(!substituto.isEmpty()),
            substituto.isEmpty() ? QString() : QStringLiteral("Avaliação") }));
}

// "14:00 Ana" is stored with fechamento_dia 1; only the third word "aberto" makes it 0.
void gravarRealizada(const QDate& data, const QString& linha)
{
    const QStringList p = linha.split(QLatin1Char(' '));
    QVERIFY(BancoTeste::executar(
        QStringLiteral("INSERT INTO agenda_realizada (data, horario, id_paciente, nome_paciente, "
                       "fechamento_dia) VALUES (?,?,?,?,?)"),
        { data.toString(Qt::ISODate), p.at(0), idDe(p.at(1)), p.at(1),
            int(p.value(2) != QLatin1String("aberto")) }));
}

} // namespace AgendaTeste
