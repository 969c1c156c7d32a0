/*
 * Supplies the questions of the intake forms as ordered lists, built anew on each doTipo call.
 * Each entry gives the section, the key, the question text, the kind of answer and, for a choice,
 * its options. The dialog turns the order into its layout and stores each answer under its key, so
 * the wording can change freely while a renamed key leaves the saved answers unshown.
 */
#include "records/AnamneseQuestoes.h"

namespace AnamneseQuestoes {

namespace {

// The blank first option means unanswered. The dialog falls back to index 0 for a missing or
// unknown answer, so a real option placed first would look like a given answer.
const QStringList kSimNao { QString(), QStringLiteral("Sim"), QStringLiteral("Não") };
// The chosen text itself is what gets stored, not its index: reordering the later options is
// harmless, but rewording one makes saved answers fall back to blank.
const QStringList kQualidade { QString(), QStringLiteral("Boa"), QStringLiteral("Regular"),
    QStringLiteral("Ruim") };

// The form for adults, also used for any type key that isn't recognised. Its 14 questions fall
// into four sections, which the dialog shows as four boxes.
QList<Questao> adulto()
{
    // Each section title is shared by its questions because the dialog groups neighbours by
    // comparing this text; a single differing letter would open another box.
    const QString queixa = QStringLiteral("Queixa");
    const QString saude = QStringLiteral("Saúde");
    const QString vida = QStringLiteral("Vida pessoal");
    return {
        { queixa, QStringLiteral("queixa_principal"), QStringLiteral("Queixa principal"), Resposta::Texto,
            {} },
        { queixa, QStringLiteral("inicio"), QStringLiteral("Desde quando"), Resposta::Linha, {} },
        { queixa, QStringLiteral("tratamento_anterior"),
            QStringLiteral("Já fez acompanhamento ou tratamento?"), Resposta::Escolha, kSimNao },
        { queixa, QStringLiteral("tratamento_detalhes"), QStringLiteral("Quais e quando"), Resposta::Texto,
            {} },
        { saude, QStringLiteral("medicamentos"), QStringLiteral("Medicamentos em uso"), Resposta::Texto, {} },
        { saude, QStringLiteral("doencas"), QStringLiteral("Doenças, cirurgias ou internações"),
            Resposta::Texto, {} },
        { saude, QStringLiteral("sono"), QStringLiteral("Sono"), Resposta::Escolha, kQualidade },
        { saude, QStringLiteral("alimentacao"), QStringLiteral("Alimentação"), Resposta::Escolha,
            kQualidade },
        { saude, QStringLiteral("substancias"), QStringLiteral("Álcool, tabaco ou outras substâncias"),
            Resposta::Linha, {} },
        { vida, QStringLiteral("familia"), QStringLiteral("Composição familiar"), Resposta::Texto, {} },
        { vida, QStringLiteral("trabalho"), QStringLiteral("Trabalho e estudos"), Resposta::Texto, {} },
        { vida, QStringLiteral("relacionamentos"), QStringLiteral("Relacionamentos e vida social"),
            Resposta::Texto, {} },
        { vida, QStringLiteral("lazer"), QStringLiteral("Lazer e atividade física"), Resposta::Linha, {} },
        { QStringLiteral("Observações"), QStringLiteral("observacoes"), QStringLiteral("Observações"),
            Resposta::Texto, {} },
    };
}

// The form for children: 17 questions in five sections. Some keys, such as "sono" and "familia",
// also occur in the adult form; they don't clash, since a patient has one stored form and its type
// is saved with it.
QList<Questao> infantil()
{
    // New questions belong beside the others of their section, since the dialog follows the list
    // order and doesn't sort.
    const QString queixa = QStringLiteral("Queixa");
    const QString nascimento = QStringLiteral("Gestação e nascimento");
    const QString desenvolvimento = QStringLiteral("Desenvolvimento");
    const QString escola = QStringLiteral("Escola e família");
    return {
        { queixa, QStringLiteral("informante"), QStringLiteral("Quem informa"), Resposta::Linha, {} },
        { queixa, QStringLiteral("encaminhamento"), QStringLiteral("Quem encaminhou"), Resposta::Linha, {} },
        { queixa, QStringLiteral("queixa_principal"), QStringLiteral("Queixa principal"), Resposta::Texto,
            {} },
        { nascimento, QStringLiteral("gestacao"), QStringLiteral("Gestação (planejamento, intercorrências)"),
            Resposta::Texto, {} },
        { nascimento, QStringLiteral("parto"), QStringLiteral("Parto"), Resposta::Escolha,
            { QString(), QStringLiteral("Normal"), QStringLiteral("Cesárea") } },
        { nascimento, QStringLiteral("prematuro"), QStringLiteral("Nasceu prematuro?"), Resposta::Escolha,
            kSimNao },
        { desenvolvimento, QStringLiteral("andou"), QStringLiteral("Com que idade andou"), Resposta::Linha,
            {} },
        { desenvolvimento, QStringLiteral("falou"), QStringLiteral("Com que idade falou"), Resposta::Linha,
            {} },
        { desenvolvimento, QStringLiteral("desfralde"), QStringLiteral("Controle dos esfíncteres"),
            Resposta::Linha, {} },
        { desenvolvimento, QStringLiteral("sono"), QStringLiteral("Sono"), Resposta::Escolha, kQualidade },
        { desenvolvimento, QStringLiteral("alimentacao"), QStringLiteral("Alimentação"), Resposta::Escolha,
            kQualidade },
        { desenvolvimento, QStringLiteral("medicamentos"), QStringLiteral("Medicamentos e doenças"),
            Resposta::Texto, {} },
        { escola, QStringLiteral("escola"), QStringLiteral("Escola e série"), Resposta::Linha, {} },
        { escola, QStringLiteral("desempenho"), QStringLiteral("Adaptação e desempenho escolar"),
            Resposta::Texto, {} },
        { escola, QStringLiteral("familia"), QStringLiteral("Composição familiar"), Resposta::Texto, {} },
        { escola, QStringLiteral("rotina"), QStringLiteral("Rotina e brincadeiras"), Resposta::Texto, {} },
        { QStringLiteral("Observações"), QStringLiteral("observacoes"), QStringLiteral("Observações"),
            Resposta::Texto, {} },
    };
}

} // namespace

// Gives the question list for a stored or chosen type key; the result is never empty.
QList<Questao> doTipo(const QString& tipo)
{
    // The match is exact and case-sensitive: "infantil" gives the children's form, while
    // "Infantil", an empty key or an unknown one gives the adult form. A further type needs its
    // own branch here, or it will silently show the adult questions.
    return tipo == QLatin1String("infantil") ? infantil() : adulto();
}

} // namespace AnamneseQuestoes
