#pragma once

#include "nfse/NfseCertificado.h"
#include "nfse/NfseConfig.h"
#include "nfse/NfseResumo.h"
#include "server/PedidoHttp.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QStringList>

#include <memory>

class QNetworkAccessManager;

namespace Nfse {

// Issues the national service invoices of one billing month for a list of
// patients, one patient at a time: decides from `nfse_notas` whether a note
// exists, must be confirmed, re-sent or created; numbers new declarations per
// environment; has each one signed and sent; writes every outcome to the
// table; retries answers without a usable result up to four times; completes
// substitutions. Shows no window. Construct, set the optional tables, connect
// the signals, call emitir, wait for terminou, delete.
class Emissor : public QObject {
    Q_OBJECT
public:
    // The emitted note that a patient's new note replaces.
    struct Substituicao {
        int idNotaSubstituida = 0;
        QString codigoMotivo; // "99", "01" ... "05" (motivosSubstituicao)
        QString explicacao; // trimmed; may be empty
    };

    Emissor(std::shared_ptr<NfseCore::Certificado> certificado, int ano, int mes, QObject* parent = nullptr);

    // The competência stated on the notes, when it is not the month of the
    // appointments.
    void definirCompetencia(int ano, int mes)
    {
        competenciaAno = ano;
        competenciaMes = mes;
    }
    // Puts the patient in chosen-appointments mode: the note covers only
    // `sessoes` (chaveSessao keys) and carries `descricao` when it is not empty.
    void definirSessoesEscolhidas(int idPaciente, const QString& descricao, const QStringList& sessoes)
    {
        descricoesEscolhidas.insert(idPaciente, descricao);
        sessoesEscolhidas.insert(idPaciente, sessoes);
    }
    // The patient's next note replaces the emitted note `idNotaSubstituida`.
    void definirSubstituicao(
        int idPaciente, int idNotaSubstituida, const QString& codigoMotivo, const QString& explicacao)
    {
        substituicoes.insert(idPaciente, Substituicao { idNotaSubstituida, codigoMotivo, explicacao });
    }

    // Starts the run over `pacientes` (values above 0.004 in `valores`
    // replace the month's total); returns at once.
    void emitir(const QList<int>& pacientes, const QHash<int, double>& valores);

Q_SIGNALS:
    // One step of one patient: "enviando", "aguardando", or the final
    // "emitida", "rejeitada" or "pendente".
    void progresso(int idPaciente, const QString& situacao, const QString& mensagem);
    void terminou(int emitidas, int comProblema);

private:
    void proximo();
    void enviarDps(const ResumoMes& linha, int idNota, const QString& nDps);
    void tratarConsultaDps(const PedidoHttp::Resposta& r, const ResumoMes& linha, int idPaciente, int idNota,
        const QString& nDps);
    void tratarRespostaEnvio(const PedidoHttp::Resposta& r, int idPaciente, int idNota, const QString& idDps);
    void tratarDpsDuplicada(const PedidoHttp::Resposta& r, int idPaciente, int idNota, const QString& texto);
    void gravarResultado(int idPaciente, int idNota, const QString& situacao, const QString& mensagem,
        const QString& chave, const QString& nfseXml);
    void tentarDeNovo(int idPaciente);
    void rejeitarLogo(int idPaciente, const QString& mensagem);
    void consultar(const QString& idDps, PedidoHttp::Retorno retorno);
    QString idDeEnvio(int idNota, const QString& nDps) const;

    std::shared_ptr<NfseCore::Certificado> certificado;
    QNetworkAccessManager* rede = nullptr;
    Config config;
    int ano = 0;
    int mes = 0;
    int competenciaAno = 0;
    int competenciaMes = 0;
    QList<int> fila;
    QHash<int, double> valores;
    QHash<int, QString> descricoesEscolhidas;
    QHash<int, QStringList> sessoesEscolhidas;
    QHash<int, Substituicao> substituicoes;
    int emitidas = 0;
    int comProblema = 0;
    QHash<int, int> tentativas;
};

} // namespace Nfse
