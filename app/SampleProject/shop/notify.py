from shop.templates import render_receipt


def send_receipt(customer, total):
    message = render_receipt(customer, total)
    deliver(customer, message)


def deliver(customer, message):
    print(customer, message)
