#pragma once

#include "shell/DialogoNaTela.h"
#include "ui/PerguntaDescartar.h"

#include <QDialog>
#include <QStringList>

// A small form dialog of the group windows that asks the shared discard
// question before typed work is thrown away: "Cancelar", Escape and the
// window's close button all end in reject(), which asks once the fields
// differ from what they held when marcarInicio ran.
class DialogoDescartavel : public QDialog {
public:
    explicit DialogoDescartavel(QWidget* pai = nullptr)
        : QDialog(pai)
    {
        DialogoNaTela::manterNaTela(this);
    }

    void marcarInicio() { m_retrato = PerguntaDescartar::retrato(this); }

    void reject() override
    {
        if (PerguntaDescartar::podeFechar(this, windowTitle(), PerguntaDescartar::retrato(this) != m_retrato))
            QDialog::reject();
    }

private:
    QStringList m_retrato;
};
