#include "nfse/NfseArquivoCertificado.h"

#include <QDate>
#include <QFile>
#include <QFileInfo>

#include <openssl/crypto.h>

#include <string>

namespace Nfse {
namespace {

// An A1 file holds a certificate, its key and a short chain: a few
// kilobytes. Anything far larger is not one, and is not read into memory.
constexpr qint64 kTamanhoMaximo = 4 * 1024 * 1024;

// A byte buffer that is overwritten when it goes away, on every path.
struct Apagavel {
    std::string dados;
    Apagavel() = default;
    Apagavel(const Apagavel&) = delete;
    Apagavel& operator=(const Apagavel&) = delete;
    ~Apagavel()
    {
        if (!dados.empty())
            OPENSSL_cleanse(&dados[0], dados.size());
    }
};

enum class Leitura { Lido, NaoAbriu, Grande };

Leitura lerArquivo(const QString& caminho, Apagavel& bytes)
{
    // Only a regular file: a folder does not open as one, and a pipe or
    // device would block or never end.
    QFile arquivo(caminho);
    if (!QFileInfo(caminho).isFile() || !arquivo.open(QIODevice::ReadOnly))
        return Leitura::NaoAbriu;
    const qint64 tamanho = arquivo.size();
    if (tamanho > kTamanhoMaximo)
        return Leitura::Grande;
    bytes.dados.assign(std::size_t(tamanho), '\0');
    if (tamanho > 0 && arquivo.read(&bytes.dados[0], tamanho) != tamanho)
        return Leitura::NaoAbriu;
    return Leitura::Lido;
}

} // namespace

std::shared_ptr<NfseCore::Certificado> abrirCertificado(
    const QString& caminho, const QString& senha, QString& erro)
{
    if (caminho.isEmpty()) {
        erro = QStringLiteral("Escolha o arquivo do certificado (.pfx) na configuração.");
        return nullptr;
    }
    Apagavel bytes;
    const Leitura leitura = lerArquivo(caminho, bytes);
    if (leitura == Leitura::NaoAbriu) {
        erro = QStringLiteral("Não foi possível abrir o arquivo do certificado:\n") + caminho;
        return nullptr;
    }
    if (leitura == Leitura::Grande) {
        erro = QString::fromUtf8(NfseCore::textoNaoAbriu);
        return nullptr;
    }

    auto certificado = std::make_shared<NfseCore::Certificado>();
    std::string falha;
    bool aberto = false;
    {
        Apagavel senhaUtf8;
        QByteArray convertida = senha.toUtf8();
        senhaUtf8.dados.assign(convertida.constData(), std::size_t(convertida.size()));
        OPENSSL_cleanse(convertida.data(), std::size_t(convertida.size()));
        aberto = NfseCore::abrirPfx(bytes.dados, senhaUtf8.dados, *certificado, falha);
    }
    if (!aberto) {
        erro = QString::fromStdString(falha);
        return nullptr;
    }
    if (certificado->vencido) {
        const QDate validade
            = QDate::fromString(QString::fromStdString(certificado->validade), QStringLiteral("yyyy-MM-dd"));
        erro = QStringLiteral("O certificado venceu em ") + validade.toString(QStringLiteral("dd/MM/yyyy"))
            + QStringLiteral(". Renove o certificado A1.");
        return nullptr;
    }
    if (certificado->documento.empty()) {
        erro = QStringLiteral(
            "Não foi possível ler o CPF/CNPJ do certificado. Ele é um A1 ICP-Brasil (e-CPF ou e-CNPJ)?");
        return nullptr;
    }
    return certificado;
}

} // namespace Nfse
