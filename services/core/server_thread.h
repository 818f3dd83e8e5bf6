#pragma once
// For the .cpp files that hold Boost.Asio only (services/core/http_server.cpp,
// services/lottery_push_server.cpp): the thread a server's io_context runs on until it stops.
// A handler that throws ends its own work only; the thread logs it and serves on.
#include <string>
#include <thread>

#include <boost/asio/io_context.hpp>

namespace services {

std::thread serveOnThread(boost::asio::io_context& ioc, std::string name);

}  // namespace services
