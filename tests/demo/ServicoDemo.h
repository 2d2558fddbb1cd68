#pragma once
// O serviço de demonstração construído, rodando num processo filho: lê as linhas "CA:" e "Ouvindo em"
// da saída padrão, guarda a saída de erro (o registro das requisições) num arquivo e para com SIGTERM.

#include <string>
#include <vector>

class TServicoDemo {
public:
    // Pasta vazia: cria uma pasta de estado temporária, apagada no fim.
    explicit TServicoDemo(std::vector<std::string> Argumentos = {}, std::string Pasta = {});
    ~TServicoDemo();
    TServicoDemo(const TServicoDemo&) = delete;
    TServicoDemo& operator=(const TServicoDemo&) = delete;

    bool Pronto() const { return !FEndereco.empty(); }
    const std::string& Endereco() const { return FEndereco; } // https://127.0.0.1:PORTA
    const std::string& ArquivoCA() const { return FArquivoCA; }
    const std::string& Pasta() const { return FPasta; }
    const std::string& Saida() const { return FSaida; } // o que saiu na saída padrão até ficar pronto
    std::string Registro() const;                       // o que saiu na saída de erro até agora

    // Manda o sinal e espera; devolve o código de saída (-1 quando precisou matar ou morreu por sinal).
    int Parar(int Sinal = 15 /* SIGTERM */);

private:
    int FPid = -1;
    int FCodigoSaida = -1;
    bool FPastaPropria = false;
    std::string FPasta, FArquivoRegistro, FEndereco, FArquivoCA, FSaida;
};
