#pragma once
// Servidor HTTPS de teste em 127.0.0.1, sobre OpenSSL: roteiriza status e corpo por requisição,
// sabe parar, gotejar ou fechar no meio, e grava os bytes crus de cada requisição. Atende cada conexão
// numa thread própria, conta as conexões aceitas e guarda o máximo de conexões e de requisições
// abertas ao mesmo tempo.

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

struct TRequisicaoGravada {
    std::string Bruto;   // bytes crus recebidos (cabeçalhos e corpo)
    std::string Metodo;  // "POST", "GET"
    std::string Caminho; // alvo da linha de requisição, p.ex. "/api/desktop/login.php"
    std::vector<std::pair<std::string, std::string>> Cabecalhos; // na ordem em que vieram
    std::string Corpo;
    // Valor do primeiro cabeçalho com esse nome (sem caixa); vazio quando não veio.
    std::string Cabecalho(const std::string& Nome) const;
    bool TemCabecalho(const std::string& Nome) const;
};

struct TRespostaRoteirizada {
    enum class TModo {
        Normal,              // responde (e fecha ou mantém a conexão, conforme TConexao)
        Parar,               // aceita, lê a requisição e não responde nada (até o servidor parar)
        Gotejar,             // manda a resposta um byte a cada IntervaloMs
        FecharNosCabecalhos, // manda metade dos cabeçalhos e fecha
        FecharNoCorpo        // manda os cabeçalhos com Content-Length cheio e metade do corpo, e fecha
    };
    int Status = 200;
    std::string Corpo;
    std::string TipoConteudo = "application/json; charset=utf-8";
    std::vector<std::pair<std::string, std::string>> Cabecalhos; // extras (p.ex. Location)
    TModo Modo = TModo::Normal;
    int IntervaloMs = 0;
    bool SemTamanho = false; // sem Content-Length: o corpo termina quando a conexão fecha

    static TRespostaRoteirizada Json(int Status, std::string Corpo) {
        TRespostaRoteirizada R;
        R.Status = Status;
        R.Corpo = std::move(Corpo);
        return R;
    }
    // A mesma, um byte a cada IntervaloMs: a chamada fica em curso enquanto o teste age.
    static TRespostaRoteirizada JsonGotejado(int Status, std::string Corpo, int IntervaloMs) {
        TRespostaRoteirizada R = Json(Status, std::move(Corpo));
        R.Modo = TModo::Gotejar;
        R.IntervaloMs = IntervaloMs;
        return R;
    }
};

class TServidorTeste {
public:
    struct TOpcoes {
        // Certificado emitido pela autoridade de teste para 127.0.0.1 e localhost (padrão).
        bool CertificadoExpirado = false;    // válido no passado
        bool OutroNomeHost = false;          // emitido só para "outro.exemplo"
        bool AutoridadeNaoConfiavel = false; // emitido por outra autoridade, fora do ArquivoCA()
        int Porta = 0;                       // 0: uma porta livre qualquer; outra: essa (um reinício)
    };

    // O que acontece com a conexão depois de uma resposta completa.
    enum class TConexao {
        Fechar,        // "Connection: close" e fecha (padrão)
        Manter,        // keep-alive: a próxima requisição pode vir na mesma conexão
        FecharSemAviso // responde como quem mantém (sem "Connection: close") e fecha mesmo assim
    };

    TServidorTeste();
    explicit TServidorTeste(TOpcoes Opcoes);
    ~TServidorTeste();
    TServidorTeste(const TServidorTeste&) = delete;
    TServidorTeste& operator=(const TServidorTeste&) = delete;

    int Porta() const;
    std::string Endereco() const; // "https://127.0.0.1:<porta>"

    // PEM da autoridade de teste (gerada uma vez por processo, num arquivo temporário).
    static std::string ArquivoCA();

    // Fila de respostas por caminho: cada requisição a esse caminho consome a próxima; a última se repete.
    void Roteirizar(const std::string& Caminho, TRespostaRoteirizada Resposta);
    // Resposta calculada para qualquer caminho sem roteiro.
    void DefinirPadrao(std::function<TRespostaRoteirizada(const TRequisicaoGravada&)> Gerador);
    // Esquece roteiros e padrão (responde 404 com {} sem roteiro).
    void LimparRoteiros();

    // Vale para as respostas dadas daqui em diante.
    void DefinirConexao(TConexao Modo);

    // Conexões TCP aceitas desde o início (ou desde ZerarContagens).
    int ConexoesAceitas() const;
    // Máximo de conexões abertas ao mesmo tempo.
    int MaximoConexoesSimultaneas() const;
    // Máximo de requisições abertas ao mesmo tempo: da requisição lida até o fim da resposta.
    int MaximoRequisicoesSimultaneas() const;
    // Respostas mandadas até o último byte (as cortadas pelo cliente não contam).
    int RespostasCompletas() const;
    void ZerarContagens();

    std::vector<TRequisicaoGravada> Requisicoes() const;
    std::vector<TRequisicaoGravada> RequisicoesPara(const std::string& Caminho) const;
    void LimparRequisicoes();

private:
    struct TImpl;
    std::unique_ptr<TImpl> Impl;
};
