#include "board/position.h"

#include <cassert>
#include <cctype>
#include <cstring>

#include "board/attacks.h"
#include "board/text.h"
#include "board/zobrist.h"

namespace tessark {

namespace {

// Gives 1 to 8 for a white letter, the same number with BLACK_BIT for a black one, and -1 for
// anything else. For example 'n' is at index 9, giving (9 - 8 + 1) = 2 with BLACK_BIT.
int codeOfLetter(char c) {
  static constexpr char letters[] = "PNBRACQKpnbracqk";
  const char* p = std::strchr(letters, c);
  // strchr also finds the terminating zero of the string, so a zero character needs its own test
  // or it would count as a piece.
  if (c == '\0' || p == nullptr) return -1;
  const int i = int(p - letters);
  return i < 8 ? i + 1 : (i - 8 + 1) | BLACK_BIT;
}

}  // namespace

// Parses everything into locals first, so a refused text leaves the position untouched.
template <int W>
bool setupFromFen(Position<W>& pos, std::string_view text) {
  constexpr int N = Board<W>::N;
  PieceCode board[N] = {};
  size_t i = 0;
  const auto at = [&](size_t k) { return k < text.size() ? text[k] : '\0'; };
  const auto skipSpace = [&] {
    while (i < text.size() && isSpace(text[i])) ++i;
  };

  // Placement: complete once the eighth row is passed or the last row is full.
  int row = 0, file = 0;
  while (!(row == 8 || (row == 7 && file == W))) {
    const char c = at(i);
    if (c == '\0') return false;
    if (const int code = codeOfLetter(c); code >= 0) {
      if (file >= W) return false;  // the rank describes more squares than the board has
      board[row * W + file] = PieceCode(code);
      ++file;
      ++i;
    } else if (c == '/') {
      ++row;
      file = 0;
      ++i;
    } else if (isDigit(c)) {
      const long long run = readDigits(text, i, W + 1);  // anything past W is too many
      if (file + run > W) return false;
      file += int(run);
    } else {
      return false;
    }
  }
  skipSpace();

  uint8_t side;
  if (at(i) == 'w')
    side = WHITE;
  else if (at(i) == 'b')
    side = BLACK;
  else
    return false;
  ++i;
  skipSpace();

  uint8_t rights[2] = {0, 0};
  if (at(i) == '-') {
    ++i;
    skipSpace();
  } else if (i < text.size()) {
    for (; isLetter(at(i)); ++i) {
      switch (at(i)) {
        case 'K': rights[WHITE] |= 1; break;
        case 'Q': rights[WHITE] |= 2; break;
        case 'k': rights[BLACK] |= 1; break;
        case 'q': rights[BLACK] |= 2; break;
        default: return false;
      }
    }
    skipSpace();
  }

  int epSquare = 0;
  if (at(i) == '-') {
    ++i;
    skipSpace();
  } else if (i < text.size()) {
    const int epFile = std::tolower(static_cast<unsigned char>(at(i))) - 'a';
    const char digit = at(i + 1);
    if (!isLetter(at(i)) || epFile < 0 || epFile >= W || digit < '1' || digit > '8') return false;
    epSquare = (8 - (digit - '0')) * W + epFile;
    i += 2;
    skipSpace();
  }

  // The clock is taken modulo 256, the range of its byte: it wraps where other numbers of
  // the text saturate.
  unsigned clock = 0;
  for (; isDigit(at(i)); ++i) clock = (clock * 10 + unsigned(at(i) - '0')) % 256;

  // Two kings of one colour are refused: make and unmake keep one king square per colour.
  int kings[2] = {0, 0};
  for (const PieceCode c : board)
    if (kindOf(c) == KING) ++kings[colourOf(c)];
  if (kings[0] > 1 || kings[1] > 1) return false;

  // Rights the pieces cannot support are dropped: each needs the king on its start square
  // and an own rook in the corner, which is what castling later takes for granted.
  for (int colour = 0; colour < 2; ++colour) {
    const int homeRow = colour == WHITE ? 7 : 0;
    if (board[homeRow * W + KING_START_FILE<W>] != makeCode(colour, KING)) rights[colour] = 0;
    if (board[homeRow * W + W - 1] != makeCode(colour, ROOK)) rights[colour] &= ~1;
    if (board[homeRow * W] != makeCode(colour, ROOK)) rights[colour] &= ~2;
  }
  // An en-passant square is kept only when a capture onto it would take an enemy pawn:
  // the pawn that just stepped past it stands one row further on from the mover's view.
  if (epSquare != 0) {
    const int victim = epSquare + (side == WHITE ? W : -W);
    if (victim < 0 || victim >= N || board[victim] != makeCode(1 - side, PAWN)) epSquare = 0;
  }

  std::memcpy(pos.board, board, sizeof board);
  pos.sideToMove = side;
  pos.castlingRights[0] = rights[0];
  pos.castlingRights[1] = rights[1];
  pos.epSquare = epSquare;
  pos.halfmoveClock = uint8_t(clock);
  pos.historyCount = 0;
  pos.checkState = CHECK_UNKNOWN;
  pos.opponentSafe = 0;
  pos.sliderLines = SLIDER_LINES_UNKNOWN;
  pos.kingSquare[0] = pos.kingSquare[1] = 0;
  buildPieceList(pos);
  computeMaterial(pos);
  pos.hash = computeHash(pos);
  assert(positionIsConsistent(pos));
  return true;
}

// Lists the pieces in ascending square order and makes pieceIndex its inverse:
// pieceList[pieceIndex[s]] == s for each occupied s. Entries of pieceIndex for empty squares keep
// their old values.
template <int W>
void buildPieceList(Position<W>& pos) {
  pos.pieceCount = 0;
  pos.occupied[WHITE] = pos.occupied[BLACK] = 0;
  for (SquareBits<W>& set : pos.pieces) set = 0;
  for (int s = 0; s < Board<W>::N; ++s) {
    const PieceCode c = pos.board[s];
    if (c == 0) continue;
    pos.occupied[colourOf(c)] |= squareBit<W>(s);
    pos.pieces[pieceSetOf(c)] |= squareBit<W>(s);
    if (kindOf(c) == KING) pos.kingSquare[colourOf(c)] = s;
    pos.pieceIndex[s] = pos.pieceCount;
    pos.pieceList[pos.pieceCount++] = s;
  }
}

// material is White's sum minus Black's; pieceMaterial adds both colours together and leaves pawns
// out. Needs a current piece list.
template <int W>
void computeMaterial(Position<W>& pos) {
  pos.material = 0;
  pos.pieceMaterial = 0;
  for (int i = 0; i < pos.pieceCount; ++i) {
    const PieceCode c = pos.board[pos.pieceList[i]];
    const int v = pieceValue[kindOf(c)];
    if (kindOf(c) != PAWN) pos.pieceMaterial += v;
    pos.material += colourOf(c) == WHITE ? v : -v;
  }
}

// Keys are combined by exclusive or, so the order of the piece list does not affect the result.
// The list, side, rights and en-passant square must already be set.
template <int W>
uint64_t computeHash(const Position<W>& pos) {
  const ZobristKeys<W>& z = zobrist<W>;
  uint64_t h = pos.sideToMove ? z.blackToMove : 0;
  h ^= z.castling[0][pos.castlingRights[0]];
  h ^= z.castling[1][pos.castlingRights[1]];
  for (int i = 0; i < pos.pieceCount; ++i) {
    const int s = pos.pieceList[i];
    h ^= z.pieceSquare[pos.board[s]][s];
  }
  // Only the file enters the hash: square 44 on the 8-wide board uses key 4.
  if (pos.epSquare != 0) h ^= z.enPassantFile[pos.epSquare % W];
  return h;
}

template <int W>
bool positionIsConsistent(const Position<W>& pos) {
  constexpr int N = Board<W>::N;
  if (pos.pieceCount < 0 || pos.pieceCount > N) return false;
  int occupied = 0, kings[2] = {0, 0}, kingAt[2] = {-1, -1};
  int material = 0, pieceMaterial = 0;
  SquareBits<W> colours[2] = {0, 0}, pieces[PIECE_SETS] = {};
  for (int s = 0; s < N; ++s) {
    const PieceCode c = pos.board[s];
    if (c == 0) continue;
    colours[colourOf(c)] |= squareBit<W>(s);
    pieces[pieceSetOf(c)] |= squareBit<W>(s);
    const int kind = kindOf(c);
    if (kind < PAWN || kind > KING) return false;
    ++occupied;
    if (kind == KING) ++kings[colourOf(c)], kingAt[colourOf(c)] = s;
    const int v = pieceValue[kind];
    if (kind != PAWN) pieceMaterial += v;
    material += colourOf(c) == WHITE ? v : -v;
    const int slot = pos.pieceIndex[s];
    if (slot < 0 || slot >= pos.pieceCount || pos.pieceList[slot] != s) return false;
  }
  if (occupied != pos.pieceCount) return false;
  if (colours[WHITE] != pos.occupied[WHITE] || colours[BLACK] != pos.occupied[BLACK]) return false;
  for (int set = 1; set < PIECE_SETS; ++set)
    if (pieces[set] != pos.pieces[set]) return false;
  for (int colour = 0; colour < 2; ++colour)
    if (kings[colour] == 1 && pos.kingSquare[colour] != kingAt[colour]) return false;
  if (pos.castlingRights[0] > 3 || pos.castlingRights[1] > 3 || pos.sideToMove > 1) return false;
  if (pos.epSquare < 0 || pos.epSquare >= N) return false;
  if (pos.historyCount < 0 || pos.historyCount > HISTORY_CAPACITY) return false;
  // The sets agree with the board, so the attack layer's answers are the board's.
  if (pos.sliderLines != SLIDER_LINES_UNKNOWN && pos.sliderLines != sliderLines(pos)) return false;
  if (pos.checkState != CHECK_UNKNOWN &&
      pos.checkState != int8_t(isAttacked(pos.kingSquare[pos.sideToMove], pos, pos.sideToMove)))
    return false;
  return material == pos.material && pieceMaterial == pos.pieceMaterial && computeHash(pos) == pos.hash;
}

#define TESSARK_INSTANTIATE(W)                                   \
  template bool setupFromFen<W>(Position<W>&, std::string_view); \
  template void buildPieceList<W>(Position<W>&);                 \
  template void computeMaterial<W>(Position<W>&);                \
  template uint64_t computeHash<W>(const Position<W>&);          \
  template bool positionIsConsistent<W>(const Position<W>&);
TESSARK_INSTANTIATE(8)
TESSARK_INSTANTIATE(10)
#undef TESSARK_INSTANTIATE

}  // namespace tessark
