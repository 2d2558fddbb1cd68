/*
 * Dialog that works out a BDI percentage from seven typed percentages and sets it against the
 * reference band of the chosen type of work. Each edit or change of type runs Calcular, which
 * reads all the fields again and updates the marks, the result, the warning and the OK button
 * together. OK calculates once more and closes the dialog only on success; the caller then takes
 * the value from Bdi().
 */
#include "ui/orcamento/uCalculoBdi.h"

#include "ui/comum/uAparencia.h"
#include "ui/comum/uAtalhosTeclado.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

// Signals are connected only after each control has its initial content, so nothing is calculated
// while the window is being built; the explicit call at the end does the first calculation.
TfrmCalculoBdi::TfrmCalculoBdi(QWidget* Pai) : QDialog(Pai) {
    setObjectName(QStringLiteral("frmCalculoBdi"));
    setWindowTitle(QStringLiteral("Calcular BDI"));
    setFont(Fonte(9, TMedidaFonte::Pontos));
    LigarAjudaTeclado(this);
    auto* Coluna = new QVBoxLayout(this);
    Coluna->setContentsMargins(16, 14, 16, 12);
    lblFormula =
        new QLabel(QStringLiteral("BDI = ((1 + AC + S + R + G) × (1 + DF) × (1 + L)) / (1 − I) − 1"), this);
    lblFormula->setObjectName(QStringLiteral("lblFormula"));
    lblFormula->setFont(Fonte(10, TMedidaFonte::Pontos, {true}));
    Coluna->addWidget(lblFormula);

    auto* Campos = new QFormLayout();
    Campos->setLabelAlignment(Qt::AlignRight);
    // Takes the member pointer by reference so that the new field is stored in it. The initial
    // text goes through the constructor, before textChanged is connected.
    auto Campo = [&](QLineEdit*& Alvo, const char* Nome, const QString& Rotulo, const QString& Valor) {
        Alvo = new QLineEdit(Valor, this);
        Alvo->setObjectName(QString::fromLatin1(Nome));
        Alvo->setFixedWidth(90);
        Alvo->setAlignment(Qt::AlignRight);
        Campos->addRow(Rotulo, Alvo);
        connect(Alvo, &QLineEdit::textChanged, this, [this] { Calcular(); });
    };
    // Valores iniciais: os médios das parcelas de edificações no mesmo acórdão (seguro e garantia somam
    // 0,80), com PIS, COFINS e ISS de 2%.
    Campo(edAdministracao, "edAdministracao", QStringLiteral("Administração central (AC, %):"),
          QStringLiteral("4,00"));
    Campo(edSeguro, "edSeguro", QStringLiteral("Seguro (S, %):"), QStringLiteral("0,40"));
    Campo(edRisco, "edRisco", QStringLiteral("Risco (R, %):"), QStringLiteral("1,27"));
    Campo(edGarantia, "edGarantia", QStringLiteral("Garantia (G, %):"), QStringLiteral("0,40"));
    Campo(edDespesas, "edDespesas", QStringLiteral("Despesas financeiras (DF, %):"), QStringLiteral("1,23"));
    Campo(edLucro, "edLucro", QStringLiteral("Lucro (L, %):"), QStringLiteral("7,40"));
    Campo(edTributos, "edTributos", QStringLiteral("Tributos (I, %):"), QStringLiteral("5,65"));
    cbTipoObra = new QComboBox(this);
    cbTipoObra->setObjectName(QStringLiteral("cbTipoObra"));
    // The items follow the order of FaixasBdiTcu, and Calcular uses the combo index directly in
    // that table. Sorting the list or inserting an extra item would pair a type of work with
    // another one's band.
    for (const TFaixaBdi& Faixa : FaixasBdiTcu())
        cbTipoObra->addItem(Qs(Faixa.TipoObra));
    // Sizes the combo by 40 characters instead of its longest item, so a long description does not
    // widen the window.
    cbTipoObra->setMinimumContentsLength(40);
    cbTipoObra->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    Campos->addRow(QStringLiteral("Tipo de obra:"), cbTipoObra);
    connect(cbTipoObra, &QComboBox::currentIndexChanged, this, [this] { Calcular(); });
    Coluna->addLayout(Campos);

    lblResultado = new QLabel(this);
    lblResultado->setObjectName(QStringLiteral("lblResultado"));
    lblResultado->setFont(Fonte(14, TMedidaFonte::Pontos, {true}));
    PintarTexto(lblResultado, QColor(82, 107, 65), {QPalette::WindowText});
    lblFaixa = new QLabel(this);
    lblFaixa->setObjectName(QStringLiteral("lblFaixa"));
    lblFaixa->setWordWrap(true);
    lblAviso = new QLabel(this);
    lblAviso->setObjectName(QStringLiteral("lblAviso"));
    lblAviso->setWordWrap(true);
    PintarTexto(lblAviso, QColor(170, 90, 0), {QPalette::WindowText});
    Coluna->addWidget(lblResultado);
    Coluna->addWidget(lblFaixa);
    Coluna->addWidget(lblAviso);
    Coluna->addStretch(1);

    btnBotoes = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    btnBotoes->button(QDialogButtonBox::Ok)->setText(QStringLiteral("Usar este BDI"));
    btnBotoes->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Cancelar"));
    // Recalculates instead of relying on the button state, so an accepted dialog has an FBdi that
    // matches the text in the fields.
    connect(btnBotoes, &QDialogButtonBox::accepted, this, [this] {
        if (Calcular())
            accept();
    });
    connect(btnBotoes, &QDialogButtonBox::rejected, this, &QDialog::reject);
    Coluna->addWidget(btnBotoes);
    setMinimumSize(520, 470);
    // Needs every control, including the button box, to exist. By the formula shown, the initial
    // values give 1.0607 × 1.0123 × 1.074 / 0.9435 − 1, about 22.2%.
    Calcular();
}

// On false, FBdi may still hold the result of an earlier calculation, so Bdi() must not be used.
bool TfrmCalculoBdi::Calcular() {
    TParcelasBdi P;
    // Ties each field to the part it fills, so reading, marking and converting are written once. A
    // new part needs a row here and a field in the constructor.
    struct TLigacao {
        QLineEdit* Campo;
        double* Valor;
    } Ligacoes[] = {{edAdministracao, &P.AdministracaoCentral},
                    {edSeguro, &P.Seguro},
                    {edRisco, &P.Risco},
                    {edGarantia, &P.Garantia},
                    {edDespesas, &P.DespesasFinanceiras},
                    {edLucro, &P.Lucro},
                    {edTributos, &P.Tributos}};
    FValido = true;
    // Does not stop at the first bad field: all of them are marked in the same pass.
    for (const TLigacao& L : Ligacoes) {
        if (L.Campo == nullptr || cbTipoObra == nullptr)
            return false; // ainda montando a janela
        int64_t Centesimos = 0;
        const bool Lido = LerBdiBrasileiro(L.Campo->text().toStdString(), Centesimos);
        // The valid case clears the style and the tooltip too, so the mark goes away as soon as
        // the text is corrected.
        L.Campo->setStyleSheet(Lido ? QString()
                                    : QStringLiteral("QLineEdit { background: rgb(255, 228, 225); }"));
        L.Campo->setToolTip(Lido ? QString()
                                 : QStringLiteral("Número inválido: use um percentual como 1,27."));
        if (!Lido)
            FValido = false;
        *L.Valor = static_cast<double>(Centesimos) / 100.0;
    }
    // With nothing selected the index is -1, and max turns it into the first band.
    const TFaixaBdi& Faixa =
        FaixasBdiTcu()[static_cast<std::size_t>(std::max(0, cbTipoObra->currentIndex()))];
    // Written before the errors are examined, so the reference stays visible while a field is
    // wrong. The arguments go in a single arg call, so a percent sign inside the type's name is
    // not taken for a placeholder.
    lblFaixa->setText(
        QStringLiteral("Referência do TCU (Acórdão 2622/2013) para %1: 1º quartil %2%, médio %3%, "
                       "3º quartil %4%.")
            .arg(Qs(Faixa.TipoObra), Qs(FormatarBdi(Faixa.PrimeiroQuartil)), Qs(FormatarBdi(Faixa.Medio)),
                 Qs(FormatarBdi(Faixa.TerceiroQuartil))));
    QString Erro;
    if (!FValido)
        Erro = QStringLiteral("Corrija os campos marcados.");
    else if (!CalcularBdiTcu(P, FBdi))
        Erro = QStringLiteral("Tributos de 100% ou mais não dão um BDI.");
    if (!Erro.isEmpty()) {
        FValido = false;
        lblResultado->setText(Erro);
        // The previous warning was about a BDI that is no longer shown.
        lblAviso->clear();
        btnBotoes->button(QDialogButtonBox::Ok)->setEnabled(false);
        return false;
    }
    lblResultado->setText(QStringLiteral("BDI = %1%").arg(Qs(FormatarBdi(FBdi))));
    lblAviso->setText(Qs(AvisoFaixaBdi(Faixa, FBdi)));
    btnBotoes->button(QDialogButtonBox::Ok)->setEnabled(true);
    return true;
}
