// O PDF de uma consulta grande, como "Salvar como PDF" o faz (tudo na thread da interface): o documento
// paginado e desenhado num gerador de PDF em memória. Piso: os mesmos textos, linha a linha, escritos
// direto nas páginas com a mesma fonte, sem tabela nem paginação do documento (o custo de pôr aqueles
// glifos num PDF).

#include "ui/comum/uAparencia.h"
#include "ui/comum/uImpressao.h"

#include <QBuffer>
#include <QPainter>
#include <QPdfWriter>
#include <benchmark/benchmark.h>

#include <string>

namespace {

TDocumentoImpressao Consulta(int Linhas) {
    TDocumentoImpressao D;
    D.Titulo = QStringLiteral("Insumos");
    TSecaoImpressao S;
    S.Aba.Nome = "Insumos";
    S.Aba.Bloco.Titulo = "Insumos";
    S.Aba.Bloco.Estado = "SP - São Paulo";
    S.Aba.Bloco.Regime = "Desonerado";
    S.Aba.Bloco.Referencia = "2024-03-01";
    S.Aba.Colunas = {{"Código"}, {"Descrição"}, {"Unidade"}, {"Preço", TTipoColuna::Dinheiro}, {"Origem"}};
    for (int I = 0; I < Linhas; ++I)
        S.Aba.Linhas.push_back(
            {TCelula::DeTexto(std::to_string(10000 + I)),
             TCelula::DeTexto("CIMENTO PORTLAND COMPOSTO CP II-32, SACO 50 KG " + std::to_string(I)),
             TCelula::DeTexto("SC"), TCelula::DeNumero(34.5 + I), TCelula::DeTexto("C")});
    D.Secoes.push_back(std::move(S));
    return D;
}

// Um gerador de PDF a 300 pontos por polegada escrevendo num buffer.
struct TPdfEmMemoria {
    QByteArray Bytes;
    QBuffer Memoria{&Bytes};
    QPdfWriter Pdf{&Memoria};
    TPdfEmMemoria() {
        Memoria.open(QIODevice::WriteOnly);
        Pdf.setResolution(300);
    }
};

void BM_PdfConsulta(benchmark::State& Estado) {
    const TDocumentoImpressao D = Consulta(static_cast<int>(Estado.range(0)));
    int Paginas = 0;
    for (auto _ : Estado) {
        TPdfEmMemoria Memoria;
        Paginas = DesenharDocumento(Memoria.Pdf, D);
        benchmark::DoNotOptimize(Memoria.Bytes.data());
    }
    Estado.counters["paginas"] = Paginas;
}

void BM_PisoPdf(benchmark::State& Estado) {
    const TDocumentoImpressao D = Consulta(static_cast<int>(Estado.range(0)));
    const auto& Linhas = D.Secoes.front().Aba.Linhas;
    for (auto _ : Estado) {
        TPdfEmMemoria Memoria;
        QPdfWriter& Pdf = Memoria.Pdf;
        Pdf.setPageSize(QPageSize(QPageSize::A4));
        QPainter P(&Pdf);
        P.setFont(Fonte(9, TMedidaFonte::Pontos));
        const int Altura = P.fontMetrics().height() * 2;
        int Y = 0;
        for (const auto& L : Linhas) {
            if (Y + Altura > Pdf.height()) {
                Pdf.newPage();
                Y = 0;
            }
            int X = 0;
            for (const TCelula& C : L) {
                const QString T = C.Genero == TCelula::TGenero::Numero ? QString::number(C.Numero, 'f', 2)
                                                                       : QString::fromStdString(C.Texto);
                P.drawText(X, Y + Altura, T);
                X += Pdf.width() / 5;
            }
            Y += Altura;
        }
        P.end();
        benchmark::DoNotOptimize(Memoria.Bytes.data());
    }
}

} // namespace

BENCHMARK(BM_PisoPdf)->Arg(1000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PdfConsulta)->Arg(250)->Arg(1000)->Arg(4000)->Unit(benchmark::kMillisecond);
