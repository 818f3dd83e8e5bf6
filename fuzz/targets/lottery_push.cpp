// The bytes of the lottery push server's connection as the client's reader takes them: read
// by read (the first byte sets how the stream is cut into reads), gathered into chunks that end
// with an empty line, each chunk's message handed on; over-long lines and chunks end the
// connection.
#include <memory>
#include <optional>
#include <string>

#include "fuzz/fuzz_target.h"
#include "kestrel/games/data/tvq_lotterty_data_source.h"

KESTREL_FUZZ_TARGET(lottery_push) {
  fuzz::environment();
  fuzz::Input input(data, size);
  const size_t cut = 1 + input.byte() % 251;
  std::string_view stream = input.rest();
  // Nothing listens on the discard port: the connection stays in its start while the bytes
  // below stand for what it reads.
  auto source = TVQLottertyDataSource::initWithHost("127.0.0.1", 9);
  size_t messages = 0;
  source->startConnectWithSuburl("topic=lottery&channel=1",
                                 [&messages](const std::optional<std::string>&) { ++messages; });
  for (size_t at = 0; at < stream.size() && source->asyncSocket(); at += cut) {
    source->socketDidRead(*source->asyncSocket(), std::string(stream.substr(at, cut)), 0);
  }
  source->closeConnect();
  fuzz::settle();
  return 0;
}
