#pragma once
// As respostas das janelas de detalhe e do trabalho em massa no cache local, sem widget: a chave de cada
// consulta, o que se guarda depois de uma resposta boa e o que se mostra quando o serviço não responde.
// Roda na thread da interface (o cache fica nela); a chamada ao serviço já aconteceu antes, fora dela.

#include "app/uDominio.h"
#include "cache/uCacheLocal.h"

#include <functional>
#include <string>

// Chaves: tudo o que escolhe a resposta, com o código aparado (o serviço também apara).
TChaveResposta ChaveInsumo(const std::string& Codigo, const std::string& Estado, const std::string& DataRef);
TChaveResposta ChaveFoto(const std::string& Codigo);
TChaveResposta ChaveComposicao(const std::string& Codigo, const std::string& Estado,
                               const std::string& DataRef);
TChaveResposta ChaveExplodida(const std::string& Codigo, const std::string& Estado, const std::string& Regime,
                              const std::string& DataRef);
// Tipo "insumo" ou "composicao" (sem caixa), como em ConsultarHistorico.
TChaveResposta ChaveHistorico(const std::string& Tipo, const std::string& Codigo, const std::string& Estado,
                              const std::string& Periodo);

// Uma consulta de detalhe como a janela a vê: o que o serviço disse e, quando ele não respondeu, o guardado.
struct TRespostaDetalhe {
    bool Sucesso = false;
    TJson Json;           // a resposta (nulo na falha; nas fotos, nulo sempre)
    std::string Bytes;    // só nas fotos
    std::string Mensagem; // o texto da falha, como a operação o deu
    bool SessaoRecusada = false;
    bool SemConexao = false; // a falha foi por não alcançar o serviço
    bool DoCache = false;    // Sucesso veio do guardado, com o serviço fora do alcance
    std::string GuardadaEm;  // com DoCache: hora local em que foi guardada ("aaaa-mm-dd hh:nn:ss")
};

// Roda uma operação da API (na thread de trabalho) e anota, na mesma thread, o que ela disse da sessão e
// da conexão.
void ExecutarConsulta(TRespostaDetalhe& Resposta, const std::function<bool(TJson&, std::string&)>& Operacao);
// O mesmo para a foto (BaixarImagemInsumo).
void ExecutarFoto(TRespostaDetalhe& Resposta, const std::string& Codigo);

// Diz se uma resposta de sucesso está bem formada para ser guardada e mostrada de novo.
using TRespostaBemFormada = std::function<bool(const TJson&)>;

// O que precisa estar numa resposta para guardá-la: o insumo com "dados" não vazio, o histórico com o array
// "historico", a explodida com o array "insumos" (a composição basta ser objeto).
bool InsumoBemFormado(const TJson& Json);
bool HistoricoBemFormado(const TJson& Json);
bool ExplodidaBemFormada(const TJson& Json);

// Guarda uma resposta de sucesso (por cima da anterior) quando ela é objeto e bem formada. Guardar é
// conveniência: uma falha do cache não muda nada para quem chama.
void GuardarRespostaBoa(const TChaveResposta& Chave, const TJson& Json,
                        const TRespostaBemFormada& BemFormada = {});

// Depois da chamada: uma resposta boa e bem formada é guardada (por cima da anterior); uma falha sem
// conexão com algo guardado e bem formado vira sucesso do cache. Qualquer outra falha fica como veio
// (401, 403, recusas do serviço: o guardado não entra no lugar). Nas fotos (Operacao FOTO) vale Bytes, e
// BemFormada não é usada: quem chama só passa bytes que já decodificou.
//
// Antecipada: o guardado da chave já lido (LerGuardada) enquanto a chamada ia, consumido aqui; sem ela, lê-se
// aqui.
struct TGuardada {
    bool Tem = false;
    std::string Bytes; // nas fotos
    TJson Json;        // nas outras, já analisada (nulo se o texto guardado não era JSON)
    std::string GuardadaEm;
};
TGuardada LerGuardada(const TChaveResposta& Chave);
void GuardarOuRecuperar(const TChaveResposta& Chave, TRespostaDetalhe& Resposta,
                        const TRespostaBemFormada& BemFormada = {}, TGuardada* Antecipada = nullptr);

// Para o trabalho em massa (preços e listas explodidas do orçamento): a resposta guardada para a chave
// mais nova que a validade das preferências ([Cache] ValidadeHoras; 0 = sempre perguntar), já analisada.
bool RespostaGuardadaValida(const TChaveResposta& Chave, TJson& Json);
