#pragma once

#include <QDate>
#include <QString>

namespace Nfse {

// The invoice configuration, row 1 of `nfse_config`, as one value. Each user
// loads a fresh copy with carregarConfig; nothing caches it. An empty `c_nbs`
// or `c_ind_op` means the code is not informed (the table marks a code saved
// empty with "-").
struct Config {
    QString ambiente = QStringLiteral("2"); // "1" production, "2" test
    QString certificado_arquivo;
    QString cod_municipio;
    QString inscricao_municipal;
    QString op_simp_nac = QStringLiteral("1");
    QString reg_ap_trib_sn = QStringLiteral("1");
    QString p_tot_trib_sn;
    QString reg_esp_trib = QStringLiteral("0");
    QString c_trib_nac = QStringLiteral("041601");
    QString c_nbs;
    QString p_aliq;
    QString serie = QStringLiteral("1");
    qint64 proximo_teste = 1;
    qint64 proximo_producao = 1;
    QString descricao_modelo;
    bool informar_ibs_cbs = false;
    QString c_ind_op;
    QString cst = QStringLiteral("200");
    QString c_class_trib = QStringLiteral("200029");
    QString p_ibs;
    QString p_cbs;
    bool reforma_2027_respondida = false;
    QString competencia_regra; // "sessoes", "emissao" or empty (not chosen)

    // Writes every field back to row 1 (empty `c_nbs` and `c_ind_op` as
    // "-"). False when the update fails; the reason goes to the log.
    bool salvar() const;

    // The first day of the competência the rule gives to appointments of
    // (ano, mes): with "emissao", the current month when it is later;
    // otherwise that month.
    QDate competenciaPara(int ano, int mes) const;

    // The professional opts for the Simples Nacional (MEI or ME/EPP).
    bool optanteSimples() const;

    // The invoice screens must show the tax-reform notice: from 2027 (or with
    // ORVELA_REFORMA_AGORA=1), not answered yet, a certificate chosen, and the
    // IBS/CBS group off or not at its usual values.
    bool precisaAvisoReforma() const;
};

// Row 1 with its defaults and clean-ups (the profession's service code, the
// NBS code, earlier default templates...). Creates the tables on first use
// and never writes the row; a missing row or a failed read gives the defaults,
// cleaned up the same way.
Config carregarConfig();

// The default service-description template.
QString modeloDescricaoPadrao();

// "mês das sessões", "mês da emissão", or empty for any other rule.
QString nomeRegraCompetencia(const QString& regra);

// Label of an environment: production for "1", test for anything else.
QString nomeAmbiente(const QString& ambiente);

} // namespace Nfse
