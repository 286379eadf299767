; code room_code arguments 0 locals arguments total i __t s j
    push.i.e 0
    conv.i.v
    pop.v.v $total$ [-7]
    push.i.e 0
    conv.i.v
    pop.v.v $i$ [-7]
    call.i get_timer [0]
    pop.v.v $__t$ [-7]
while_1:
    push.v $i$ [-7]
    push.i.e 20000
    conv.i.v
    set.v.v [256]
    bf endwhile_2
    push.s ""
    conv.s.v
    pop.v.v $s$ [-7]
    push.i.e 0
    conv.i.v
    pop.v.v $j$ [-7]
while_3:
    push.v $j$ [-7]
    push.i.e 50
    conv.i.v
    set.v.v [256]
    bf endwhile_4
    push.v $s$ [-7]
    push.v $j$ [-7]
    call.i string [1]
    push.s ","
    conv.s.v
    add.v.v
    add.v.v
    pop.v.v $s$ [-7]
    push.v $j$ [-7]
    push.i.e 1
    conv.i.v
    add.v.v
    pop.v.v $j$ [-7]
    b while_3
endwhile_4:
    push.v $total$ [-7]
    push.v $s$ [-7]
    call.i string_length [1]
    add.v.v
    pop.v.v $total$ [-7]
    push.v $i$ [-7]
    push.i.e 1
    conv.i.v
    add.v.v
    pop.v.v $i$ [-7]
    b while_1
endwhile_2:
    call.i get_timer [0]
    push.v $__t$ [-7]
    sub.v.v
    pop.v.v $__t$ [-7]
    push.s "@ "
    conv.s.v
    push.v $__t$ [-7]
    call.i string [1]
    add.v.v
    push.s " "
    conv.s.v
    add.v.v
    push.v $total$ [-7]
    call.i string [1]
    add.v.v
    call.i show_debug_message [1]
    popz.v
; end
