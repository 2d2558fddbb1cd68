#pragma once
// Recado passageiro na área de situação de uma janela, sem caixa modal: depois de uma cópia, "3 linhas
// copiadas" por alguns segundos; depois de uma exportação, "Exportado: <arquivo>" com "Abrir" e "Abrir
// pasta" (pela costura de diálogos). O recado cobre o rótulo de situação da janela e some sozinho; o texto
// do rótulo continua o da janela.

#include <QString>
#include <functional>

class QLabel;
class QWidget;

inline constexpr int DuracaoAvisoCopiaMs = 4000;
inline constexpr int DuracaoAvisoExportacaoMs = 15000;

// O rótulo de situação da janela dele. O recado começa onde o rótulo começa (alinhado à direita: termina
// onde ele termina) e tem no máximo a largura dele, ou LarguraMaxima() quando dada (um rótulo estreito que
// cresce para o lado). O recado é o filho "avisoSituacao" do pai do rótulo.
void RegistrarAreaSituacao(QLabel* Rotulo, std::function<int()> LarguraMaxima = {});

// Na janela de Origem; sem área registrada, nada acontece.
void AvisarCopia(const QWidget* Origem, int Quantidade, bool Codigos);
void AvisarExportacao(const QWidget* Origem, const QString& Arquivo);
