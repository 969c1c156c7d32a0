/*
 * Keeps the invoice settings as a plain value read from one table row, and answers the questions
 * that depend on several of its fields. Loading runs in a fixed order: the tables are ensured, the
 * row is copied over the struct's defaults, then a clean-up turns markers, blanks and outdated
 * defaults into usable values. Saving puts the marker back for empty codes, so a later load can
 * tell a deliberate blank from a code never filled in. The date rules take the current day from
 * Relogio.
 */
#include "nfse/NfseConfig.h"

#include "app/Relogio.h"
#include "nfse/NfseTabelas.h"
#include "records/Profissoes.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>
#include <QtDebug>

namespace Nfse {
namespace {

const QString kPsicologia = QStringLiteral("041601");
const QString kNbsPsicologia = QStringLiteral("123019800");
// Stands in the table for a code the professional left empty. Without it, limpar would take a
// blank NBS beside the psychology service code as never filled and put the default back at the
// next load.
const QString kMarcaVazio = QStringLiteral("-");

QString ouMarca(const QString& codigo)
{
    return codigo.isEmpty() ? kMarcaVazio : codigo;
}

void lerLinha(Config& c)
{
    QSqlQuery q;
    // The columns are read below by position, 0 to 22, so a column added or moved here must move
    // the matching index too. When the query fails or finds no row, the early return leaves the
    // struct's initial values for limpar to work on.
    if (!q.exec(QStringLiteral(
            "SELECT ambiente, certificado_arquivo, cod_municipio, inscricao_municipal, op_simp_nac, "
            "reg_ap_trib_sn, p_tot_trib_sn, reg_esp_trib, c_trib_nac, c_nbs, p_aliq, serie, proximo_teste, "
            "proximo_producao, descricao_modelo, c_ind_op, cst, c_class_trib, informar_ibs_cbs, "
            "COALESCE(p_ibs, ''), COALESCE(p_cbs, ''), COALESCE(reforma_2027_respondida, 0), "
            "COALESCE(competencia_regra, '') FROM nfse_config WHERE id = 1"))
        || !q.next())
        return;
    const auto texto = [&q](int coluna) { return q.value(coluna).toString(); };
    // Production needs exactly "1"; a blank or unexpected value falls back to test, so it cannot
    // cause a real note to be issued.
    c.ambiente = texto(0) == QLatin1String("1") ? QStringLiteral("1") : QStringLiteral("2");
    c.certificado_arquivo = texto(1);
    c.cod_municipio = texto(2);
    c.inscricao_municipal = texto(3);
    c.op_simp_nac = texto(4);
    c.reg_ap_trib_sn = texto(5);
    c.p_tot_trib_sn = texto(6);
    c.reg_esp_trib = texto(7);
    c.c_trib_nac = texto(8);
    c.c_nbs = texto(9);
    c.p_aliq = texto(10);
    c.serie = texto(11);
    // A NULL or non-numeric counter converts to 0 and is raised to 1, as is a negative one, so
    // numbering starts at 1.
    c.proximo_teste = qMax<qint64>(1, q.value(12).toLongLong());
    c.proximo_producao = qMax<qint64>(1, q.value(13).toLongLong());
    c.descricao_modelo = texto(14);
    c.c_ind_op = texto(15);
    c.cst = texto(16);
    c.c_class_trib = texto(17);
    c.informar_ibs_cbs = q.value(18).toInt() == 1;
    c.p_ibs = texto(19);
    c.p_cbs = texto(20);
    c.reforma_2027_respondida = q.value(21).toInt() == 1;
    const QString regra = texto(22);
    // A rule outside the two known names is read as not chosen instead of being passed on to
    // callers.
    c.competencia_regra
        = regra == QLatin1String("sessoes") || regra == QLatin1String("emissao") ? regra : QString();
}

void limpar(Config& c)
{
    // This code has no default to fill in, so the marker and a plain blank both end up empty.
    if (c.c_ind_op == kMarcaVazio)
        c.c_ind_op.clear();
    if (c.cst.isEmpty())
        c.cst = QStringLiteral("200");
    if (c.c_class_trib.isEmpty())
        c.c_class_trib = QStringLiteral("200029");
    // The marker is tested first because it must end as an empty code, while a real blank may
    // receive the default. The default is tied to the psychology service code; beside any other
    // code a blank stays blank.
    if (c.c_nbs == kMarcaVazio)
        c.c_nbs.clear();
    else if (c.c_nbs.isEmpty() && c.c_trib_nac == kPsicologia)
        c.c_nbs = kNbsPsicologia;

    // The psychology codes are the table's defaults; for another profession
    // they are only dropped while the professional has not changed them.
    const QString codigoProfissao = Profissoes::atual().codigoServico;
    if (c.c_trib_nac.isEmpty() && !codigoProfissao.isEmpty())
        c.c_trib_nac = codigoProfissao;
    // The NBS shows whether the pair is still untouched. For another profession, "041601" with
    // "123019800" or with no NBS is dropped, while "041601" with a different NBS counts as a
    // deliberate choice and stays.
    if (codigoProfissao != kPsicologia && c.c_trib_nac == kPsicologia
        && (c.c_nbs.isEmpty() || c.c_nbs == kNbsPsicologia)) {
        c.c_trib_nac.clear();
        c.c_nbs.clear();
    }

    if (c.serie.isEmpty())
        c.serie = QStringLiteral("1");
    const QString modelo = c.descricao_modelo.trimmed();
    // A blank template or one of these two earlier defaults gives way to the current default. The
    // match is on the whole trimmed text, so a template edited by even one character is kept as it
    // is.
    if (modelo.isEmpty()
        || modelo
            == QStringLiteral("Atendimento psicológico referente a {mes_ano}: {quantidade}, nos dias {dias}.")
        || modelo == QLatin1String("{atendimentos} referente a {mes_ano}: {quantidade}, nos dias {dias}."))
        c.descricao_modelo = modeloDescricaoPadrao();
}

} // namespace

Config carregarConfig()
{
    garantirTabelas();
    Config c;
    lerLinha(c);
    limpar(c);
    return c;
}

bool Config::salvar() const
{
    garantirTabelas();
    QSqlQuery q;
    // Values are bound by position: the list below must keep the same order and the same count as
    // these placeholders. Two swapped text fields would be stored in each other's column without
    // an error.
    q.prepare(QStringLiteral(
        "UPDATE nfse_config SET ambiente = ?, certificado_arquivo = ?, cod_municipio = ?, "
        "inscricao_municipal = ?, op_simp_nac = ?, reg_ap_trib_sn = ?, p_tot_trib_sn = ?, reg_esp_trib = ?, "
        "c_trib_nac = ?, c_nbs = ?, p_aliq = ?, serie = ?, proximo_teste = ?, proximo_producao = ?, "
        "descricao_modelo = ?, c_ind_op = ?, cst = ?, c_class_trib = ?, informar_ibs_cbs = ?, p_ibs = ?, "
        "p_cbs = ?, reforma_2027_respondida = ?, competencia_regra = ? WHERE id = 1"));
    for (const QVariant& v : { QVariant(ambiente), QVariant(certificado_arquivo), QVariant(cod_municipio),
             QVariant(inscricao_municipal), QVariant(op_simp_nac), QVariant(reg_ap_trib_sn),
             QVariant(p_tot_trib_sn), QVariant(reg_esp_trib), QVariant(c_trib_nac), QVariant(ouMarca(c_nbs)),
             QVariant(p_aliq), QVariant(serie), QVariant(proximo_teste), QVariant(proximo_producao),
             QVariant(descricao_modelo), QVariant(ouMarca(c_ind_op)), QVariant(cst), QVariant(c_class_trib),
             QVariant(informar_ibs_cbs ? 1 : 0), QVariant(p_ibs), QVariant(p_cbs),
             QVariant(reforma_2027_respondida ? 1 : 0), QVariant(competencia_regra) })
        q.addBindValue(v);
    if (q.exec())
        return true;
    qWarning().noquote() << "[Nfse] salvar configuração:" << q.lastError().text();
    return false;
}

QDate Config::competenciaPara(int ano, int mes) const
{
    const QDate d(ano, mes, 1);
    const QDate hoje = Relogio::hoje();
    const QDate atual(hoje.year(), hoje.month(), 1);
    // Both dates are the first of their month, so this compares months only. Under "emissao", on
    // 10 May 2025, appointments of March 2025 give 2025-05-01, while those of June 2025 keep
    // 2025-06-01.
    if (competencia_regra == QLatin1String("emissao") && atual > d)
        return atual;
    return d;
}

bool Config::optanteSimples() const
{
    return op_simp_nac == QLatin1String("2") || op_simp_nac == QLatin1String("3");
}

bool Config::precisaAvisoReforma() const
{
    bool ok = false;
    const bool antecipado = qEnvironmentVariableIntValue("ORVELA_REFORMA_AGORA", &ok) == 1 && ok;
    if (Relogio::hoje() < QDate(2027, 1, 1) && !antecipado)
        return false;
    if (reforma_2027_respondida || certificado_arquivo.trimmed().isEmpty())
        return false;
    // One difference is enough to ask for the notice. The rates are compared as text, so "0.040"
    // or "0,04" counts as different from "0.04" although the amount is the same.
    return !informar_ibs_cbs || c_nbs != QLatin1String("123019800") || cst != QLatin1String("200")
        || c_class_trib != QLatin1String("200029") || p_ibs != QLatin1String("0.04")
        || p_cbs != QLatin1String("3.48");
}

QString modeloDescricaoPadrao()
{
    return QStringLiteral("{atendimentos} referente a {mes_ano}: {quantidade}, nos dias {dias}.\n"
                          "Psicóloga responsável: {profissional} - CPF: {cpf_profissional} - CRP-{crp}");
}

QString nomeRegraCompetencia(const QString& regra)
{
    if (regra == QLatin1String("sessoes"))
        return QStringLiteral("mês das sessões");
    if (regra == QLatin1String("emissao"))
        return QStringLiteral("mês da emissão");
    return QString();
}

QString nomeAmbiente(const QString& ambiente)
{
    // Follows the same rule as lerLinha: whatever is not "1" is presented as test.
    return ambiente == QLatin1String("1") ? QStringLiteral("Produção (a nota vale de verdade)")
                                          : QStringLiteral("Teste — produção restrita (a nota NÃO vale)");
}

} // namespace Nfse
