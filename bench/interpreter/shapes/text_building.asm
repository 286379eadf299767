; code room_code arguments 0 locals arguments t a i one b three
    call.i get_timer [0]
    pop.v.v $t$ [-7]
    push.s ""
    conv.s.v
    pop.v.v $a$ [-7]
    push.i.e 0
    conv.i.v
    pop.v.v $i$ [-7]
for_1:
    push.v $i$ [-7]
    push.i 100000
    conv.i.v
    set.v.v [256]
    bf endfor_3
    push.v $a$ [-7]
    push.i.e 65
    conv.i.v
    push.v $i$ [-7]
    push.i.e 26
    conv.i.v
    mod.v.v
    add.v.v
    call.i chr [1]
    add.v.v
    pop.v.v $a$ [-7]
step_2:
    push.v $i$ [-7]
    push.i.e 1
    conv.i.v
    add.v.v
    pop.v.v $i$ [-7]
    b for_1
endfor_3:
    call.i get_timer [0]
    push.v $t$ [-7]
    sub.v.v
    pop.v.v $one$ [-7]
    call.i get_timer [0]
    pop.v.v $t$ [-7]
    push.s ""
    conv.s.v
    pop.v.v $b$ [-7]
    push.i.e 0
    conv.i.v
    pop.v.v $i$ [-7]
for_4:
    push.v $i$ [-7]
    push.i 300000
    conv.i.v
    set.v.v [256]
    bf endfor_6
    push.v $b$ [-7]
    push.i.e 65
    conv.i.v
    push.v $i$ [-7]
    push.i.e 26
    conv.i.v
    mod.v.v
    add.v.v
    call.i chr [1]
    add.v.v
    pop.v.v $b$ [-7]
step_5:
    push.v $i$ [-7]
    push.i.e 1
    conv.i.v
    add.v.v
    pop.v.v $i$ [-7]
    b for_4
endfor_6:
    call.i get_timer [0]
    push.v $t$ [-7]
    sub.v.v
    pop.v.v $three$ [-7]
    push.s "@ "
    conv.s.v
    push.v $one$ [-7]
    call.i string [1]
    add.v.v
    push.s " "
    conv.s.v
    add.v.v
    push.v $three$ [-7]
    call.i string [1]
    add.v.v
    push.s " "
    conv.s.v
    add.v.v
    push.v $a$ [-7]
    call.i string_length [1]
    push.v $b$ [-7]
    call.i string_length [1]
    add.v.v
    call.i string [1]
    add.v.v
    call.i show_debug_message [1]
    popz.v
; end
